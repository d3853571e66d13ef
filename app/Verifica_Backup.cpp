/*
 * Looks for the newest *.dmp dump in the installation's backup folders and weighs its age against
 * a limit in hours, for both the update window and the terminal run. Procura_Backup reads each
 * folder and keeps the newest file. Procura_Backup_Da_Instalacao gets the backup folder from the
 * database and adds the Data Pump folder. Conferencia_Backup turns what was found into the summary
 * line, the refusal text and the journal fields. Verifica_Backup reads its clock once, decides in
 * a dialog or on the streams whether the run starts, and leaves a BACKUP line in the journal
 * whether the check was turned off, found a recent dump or found none.
 */
#include "app/Verifica_Backup.h"

#include "base/Data_Module.h"
#include "platform/Exception.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/System.h"
#include "shared/Backup.h"
#include "shared/Funcoes.h"
#include "shared/Mensagem.h"

#include <QDirIterator>
#include <QFileInfo>

namespace {

// Milliseconds divide into whole hours with truncation: 5 400 000 ms (an hour and a half) reads as
// 1 h.
constexpr qint64 Hora_Ms = 3600 * 1000;

// Gives why a folder cannot be searched, checking existence, then kind, then permission, or an
// empty string when it can be searched; Procura_Backup skips any folder with a non-empty answer.
QString Problema_Da_Pasta(const QString& local) {
    // Without its last separator, or a file in a folder's place would not be seen at all.
    const QFileInfo pasta(QDir::cleanPath(local));
    if (!pasta.exists())
        return QStringLiteral("a pasta não existe");
    if (!pasta.isDir())
        return QStringLiteral("não é uma pasta");
    if (!pasta.isReadable())
        return QStringLiteral("sem permissão de leitura");
    return {};
}

// A negative age belongs to a dump dated after agora: -7 200 000 ms reads "daqui a 2 h" rather
// than as a negative count.
QString Idade(qint64 ms) {
    return ms >= 0 ? QStringLiteral("há %1 h").arg(ms / Hora_Ms)
                   : QStringLiteral("daqui a %1 h").arg(-ms / Hora_Ms);
}

// The singular is used only for 1; 24 gives "das últimas 24 horas".
QString Horas(int horas) {
    return horas == 1 ? QStringLiteral("da última hora")
                      : QStringLiteral("das últimas %1 horas").arg(horas);
}

// Nothing is noted when the connection has no journal.
void Registra(Tdm& dados, const QStringList& campos) {
    if (platform::db::JournalSink* diario = dados.FDConnection.Journal())
        diario->Note(QStringLiteral("BACKUP"), campos);
}

// The texts are built with \r\n for the dialog box, so a terminal gets plain \n instead; the flush
// puts each line out before the run goes on.
void Imprime(QTextStream& saida, QString texto) {
    saida << texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")) << '\n';
    saida.flush();
}

} // namespace

// Every folder goes into busca.pastas in the order given, readable or not, so the refusal text can
// name all of them. The kept path is built from the folder as given, and the mapped path is used
// only for reading. A later file replaces the kept one only when it is strictly newer.
Busca_Backup Procura_Backup(const QStringList& pastas) {
    Busca_Backup busca;
    for (const QString& pasta : pastas) {
        const QString local = platform::os::MapDrivePath(pasta);
        const QString problema = Problema_Da_Pasta(local);
        busca.pastas.append({pasta, problema});
        if (!problema.isEmpty())
            continue;
        // Only the dumps' names are matched, and only they are asked for their time.
        QDirIterator arquivos(local, {QStringLiteral("*.dmp")}, QDir::Files);
        while (arquivos.hasNext()) {
            arquivos.next();
            const QFileInfo arquivo = arquivos.fileInfo();
            const QDateTime alterado = arquivo.lastModified();
            const QString caminho = pasta + arquivo.fileName();
            auto& mais_recente = busca.mais_recente;
            // Of two dumps of the same time, the first by name, whatever order the folder lists.
            if (!mais_recente || alterado > mais_recente->alterado ||
                (alterado == mais_recente->alterado && caminho < mais_recente->arquivo))
                mais_recente = Backup_Encontrado{caminho, alterado};
        }
    }
    return busca;
}

Busca_Backup Procura_Backup_Da_Instalacao(Tdm& dados) {
    QString backup;
    QString problema;
    try {
        backup = Pasta_Backup(dados, Sis_Manutencao);
    } catch (const std::exception& erro) {
        // The database's first line; what follows points into the statement.
        problema = platform::MessageOf(erro).section(u'\n', 0, 0).trimmed();
    }
    if (problema.isEmpty())
        return Procura_Backup({backup, Pasta_Data_Pump()});
    // The backup folder could not be named, so only the Data Pump folder is read. The unread
    // folder is still listed first, where it sits when it is read, under its parameter's name and
    // with the database's first line as the reason.
    Busca_Backup busca = Procura_Backup({Pasta_Data_Pump()});
    busca.pastas.prepend({QStringLiteral("PST_BKP de PRM_GER"), problema});
    return busca;
}

Conferencia_Backup::Conferencia_Backup(Busca_Backup busca, int limite_horas, QDateTime agora)
    : busca_(std::move(busca)), limite_horas_(limite_horas), agora_(std::move(agora)) {}

// Recent means strictly under the limit: with 24 h, a dump exactly 86 400 000 ms old is not
// recent. A future date gives a negative age, which always passes.
bool Conferencia_Backup::Recente() const {
    return busca_.mais_recente &&
           busca_.mais_recente->alterado.msecsTo(agora_) < limite_horas_ * Hora_Ms;
}

QString Conferencia_Backup::Linha() const {
    if (!busca_.mais_recente)
        return QStringLiteral("Não há backup algum nas pastas procuradas.");
    const Backup_Encontrado& b = *busca_.mais_recente;
    return QStringLiteral("Backup mais recente: %1, %2 (%3)")
        .arg(b.arquivo, b.alterado.toString(QStringLiteral("dd/MM/yyyy HH:mm")),
             Idade(b.alterado.msecsTo(agora_)));
}

// Built for Mensagem 242, which gets its question appended; No_Terminal prints the same text
// through Imprime.
QString Conferencia_Backup::Sem_Recente() const {
    QString texto = QStringLiteral("Nenhum backup %1 foi encontrado.\r\n\r\n%2\r\n\r\n"
                                   "Pastas procuradas:")
                        .arg(Horas(limite_horas_), Linha());
    for (const Pasta_Procurada& p : busca_.pastas) {
        texto += QStringLiteral("\r\n  ") + p.pasta;
        if (!p.problema.isEmpty())
            texto += QStringLiteral(" (não pôde ser lida: %1)").arg(p.problema);
    }
    return texto;
}

// Seven fields in a fixed order: state, file, time, age in whole hours, limit, folders, decision.
// This is the same shape confere writes when the check is off; with no dump, the three file fields
// read "-".
QStringList Conferencia_Backup::Campos_Diario(const QString& decisao) const {
    QStringList pastas;
    for (const Pasta_Procurada& p : busca_.pastas)
        pastas.append(p.problema.isEmpty()
                          ? p.pasta
                          : QStringLiteral("%1 (não pôde ser lida: %2)").arg(p.pasta, p.problema));
    QStringList campos{Recente() ? QStringLiteral("recente")
                                 : QStringLiteral("sem backup recente")};
    if (const auto& b = busca_.mais_recente)
        campos << b->arquivo << b->alterado.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
               << QStringLiteral("%1 h").arg(b->alterado.msecsTo(agora_) / Hora_Ms);
    else
        campos << QStringLiteral("-") << QStringLiteral("-") << QStringLiteral("-");
    return campos << QStringLiteral("%1 h").arg(limite_horas_) << pastas.join(QStringLiteral("; "))
                  << decisao;
}

// desligada is the decision logged when the limit is 0, and in that case neither the database nor
// any folder is read. relogio is called once, so the line, the refusal text and the journal all
// measure age against the same instant.
std::optional<Conferencia_Backup> Verifica_Backup::confere(Tdm& dados,
                                                           const QString& desligada) const {
    if (limite_horas_ == 0) {
        Registra(dados,
                 {QStringLiteral("desligada"), QStringLiteral("-"), QStringLiteral("-"),
                  QStringLiteral("-"), QStringLiteral("0 h"), QStringLiteral("-"), desligada});
        return std::nullopt;
    }
    return Conferencia_Backup(Procura_Backup_Da_Instalacao(dados), limite_horas_, relogio());
}

bool Verifica_Backup::Na_Janela(Tdm& dados) const {
    const auto conferencia = confere(dados, QStringLiteral("executada"));
    if (!conferencia)
        return true;
    if (conferencia->Recente()) {
        Registra(dados, conferencia->Campos_Diario(QStringLiteral("executada")));
        return true;
    }
    // Any answer other than mrYes refuses the run, and the journal records the answer as Sim or
    // Não.
    const bool sim = Mensagem(242, conferencia->Sem_Recente() +
                                       QStringLiteral("\r\n\r\nDeseja executar a atualização "
                                                      "mesmo assim?")) == platform::dialogs::mrYes;
    Registra(dados,
             conferencia->Campos_Diario(sim ? QStringLiteral("Sim") : QStringLiteral("Não")));
    return sim;
}

bool Verifica_Backup::No_Terminal(Tdm& dados, Sem_Recente sem_recente, QTextStream& saida,
                                  QTextStream& erros) const {
    // In a dry run every journal line carries "simulação" as the decision, with or without a
    // recent backup.
    const QString segue = sem_recente == Sem_Recente::Simula ? QStringLiteral("simulação")
                                                             : QStringLiteral("executada");
    const auto conferencia = confere(dados, segue);
    if (!conferencia)
        return true;
    if (conferencia->Recente()) {
        Imprime(saida, conferencia->Linha());
        Registra(dados, conferencia->Campos_Diario(segue));
        return true;
    }
    Imprime(erros, conferencia->Sem_Recente());
    // Only Recusa answers false; Segue and Simula let the run start and differ only in the words
    // printed and logged.
    switch (sem_recente) {
    case Sem_Recente::Recusa:
        Imprime(erros, QStringLiteral("A atualização não foi executada. Execute com "
                                      "--sem-backup-recente para executá-la mesmo assim."));
        Registra(dados, conferencia->Campos_Diario(QStringLiteral("recusada")));
        return false;
    case Sem_Recente::Segue:
        Imprime(erros, QStringLiteral("A atualização segue sem backup recente "
                                      "(--sem-backup-recente)."));
        Registra(dados, conferencia->Campos_Diario(QStringLiteral("--sem-backup-recente")));
        return true;
    case Sem_Recente::Simula:
        Imprime(erros, QStringLiteral("Simulação: segue sem backup recente."));
        Registra(dados, conferencia->Campos_Diario(segue));
        return true;
    }
    // Reached only by a value outside the three enumerators.
    return true;
}
