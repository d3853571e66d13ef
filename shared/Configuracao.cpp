#include "shared/Configuracao.h"

#include "platform/Exception.h"

namespace {

QString setting(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString Endereco_Servidor() {
    return setting("MANUTENCAO_SERVIDOR", QStringLiteral("http://localhost:8080/rest/"));
}

int Tempo_Resposta_Servidor() {
    const QString text = setting("MANUTENCAO_SERVIDOR_TEMPO", QStringLiteral("999999999"));
    bool ok = false;
    const int milliseconds = text.toInt(&ok);
    if (!ok || milliseconds < 1)
        throw platform::Exception(
            QStringLiteral("MANUTENCAO_SERVIDOR_TEMPO inválido: '%1' (milissegundos, de 1 a "
                           "2147483647)")
                .arg(text));
    return milliseconds;
}

int Espera_Maxima_Bloqueio() {
    const QString text = setting("MANUTENCAO_BLOQUEIO_ESPERA", QStringLiteral("600"));
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (!ok || seconds < 0)
        throw platform::Exception(
            QStringLiteral("MANUTENCAO_BLOQUEIO_ESPERA inválido: '%1' (segundos de espera por um "
                           "bloqueio, de 0, sem limite, a 2147483647)")
                .arg(text));
    return seconds;
}

QString Cliente_Erp() {
    return setting("MANUTENCAO_CLIENTE_ERP", QStringLiteral("Vindara.exe"));
}

QString Servidor_Segundo_Backup() {
    return setting("MANUTENCAO_SERVIDOR_BACKUP", QStringLiteral("SRVADM"));
}
