/*
 * Reads installation settings from environment variables at each call, with nothing cached, so a
 * changed variable takes effect on the next call. Whole-number settings are parsed and
 * range-checked, and a bad value throws.
 */
#include "shared/Configuracao.h"

#include "platform/Exception.h"

namespace {

QString setting(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value;
}

// A whole number from `minimum` to `maximum`; `range` says what it counts and from where, in the
// error.
int whole_number(const char* variable, int fallback, int minimum, const char* range,
                 int maximum = 2147483647) {
    // The default goes through the same text parsing and range check as a value from the
    // environment.
    const QString text = setting(variable, QString::number(fallback));
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt fails on text that is not a number, or on one that does not fit in an int. For
    // example, MANUTENCAO_BACKUP_HORAS=9000 throws "MANUTENCAO_BACKUP_HORAS inválido: '9000'
    // (horas desde o backup mais recente, de 0, sem verificação, a 8760)".
    if (!ok || value < minimum || value > maximum)
        throw platform::Exception(QStringLiteral("%1 inválido: '%2' (%3 a %4)")
                                      .arg(QLatin1String(variable), text, QString::fromUtf8(range),
                                           QString::number(maximum)));
    return value;
}

} // namespace

QString Endereco_Servidor() {
    return setting("MANUTENCAO_SERVIDOR", QStringLiteral("http://localhost:8080/rest/"));
}

int Tempo_Resposta_Servidor() {
    return whole_number("MANUTENCAO_SERVIDOR_TEMPO", 999999999, 1, "milissegundos, de 1");
}

int Espera_Maxima_Bloqueio() {
    return whole_number("MANUTENCAO_BLOQUEIO_ESPERA", 600, 0,
                        "segundos de espera por um bloqueio, de 0, sem limite,");
}

int Limite_Backup() {
    return whole_number("MANUTENCAO_BACKUP_HORAS", 24, 0,
                        "horas desde o backup mais recente, de 0, sem verificação,", 8760);
}

QString Cliente_Erp() {
    return setting("MANUTENCAO_CLIENTE_ERP", QStringLiteral("Vindara.exe"));
}

QString Servidor_Segundo_Backup() {
    return setting("MANUTENCAO_SERVIDOR_BACKUP", QStringLiteral("SRVADM"));
}
