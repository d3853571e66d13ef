/*
 * Opens the run journal in the data folder under a name stamped with the start time, falling back
 * to the temporary folder, and reports on the given error stream when the journal moves or cannot
 * be opened. The other helpers format the connection and the plan for journal lines.
 * Dialogos_No_Diario swaps itself in as the dialog presenter for as long as it lives: it notes
 * each dialog's text in the journal, then hands the dialog on to the presenter it replaced.
 */
#include "app/Diario.h"

#include "platform/db/Connection.h"
#include "platform/os/System.h"

#include <QDir>

QString Pasta_Diario() {
    return platform::os::MapDrivePath(QStringLiteral("C:\\Vindara\\Dados\\"));
}

QString Nome_Diario(const QDateTime& inicio) {
    // The fixed-width stamp yyyyMMdd_HHmmss makes text order match time order, which
    // Le_Ultima_Execucao relies on when it sorts file names.
    return QStringLiteral("manutencao_") + inicio.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

std::unique_ptr<platform::db::JournalFile> Abre_Diario(QTextStream& erros) {
    // The name is computed once, so the fallback file carries the same stamp.
    const QString nome = Nome_Diario(QDateTime::currentDateTime());
    QString problema;
    auto diario = platform::db::JournalFile::Create(Pasta_Diario(), nome, problema);
    if (!diario) {
        const QString aviso =
            QStringLiteral("diário de execução fora de %1 (%2)").arg(Pasta_Diario(), problema);
        // A separate string keeps the first folder's reason intact inside aviso.
        QString problema_reserva;
        // An empty temporary folder skips the second try and leaves diario null.
        if (const QString temporaria = platform::os::TemporaryFolder(problema_reserva);
            !temporaria.isEmpty())
            diario = platform::db::JournalFile::Create(temporaria, nome, problema_reserva);
        if (!diario) {
            erros << "manutencao: " << aviso << "; sem diário de execução (" << problema_reserva
                  << ")\n";
            erros.flush();
            // The caller runs on without a journal.
            return nullptr;
        }
        erros << "manutencao: " << aviso << "; diário em " << diario->fileName() << '\n';
        erros.flush();
        // The move to the temporary folder is recorded in the file itself as well.
        diario->Note(QStringLiteral("AVISO"), {aviso});
    }
    // The handler captures erros by reference, so the stream must outlive the journal.
    diario->OnWriteFailure([&erros](const QString& falha) {
        erros << "manutencao: o diário de execução não pôde ser gravado: " << falha
              << "; a atualização continua sem ele\n";
        erros.flush();
    });
    return diario;
}

QString Conexao_Sem_Senha(const QStringList& parametros) {
    return platform::db::ParamsWithoutPassword(parametros).join(u';');
}

QString Descricao_Plano(const Plano_Atualizacao& plano) {
    QStringList etapas;
    // Each switched-on step is padded to two digits, e.g. steps 3 and 12 give "etapas 03 12".
    // Verifica_Execucao_Anterior compares this text with a journal's "plano" line, so its format
    // must stay stable.
    for (int etapa = 1; etapa <= Plano_Atualizacao::Numero_Etapas; ++etapa)
        if (plano.Ligada(etapa))
            etapas.append(QStringLiteral("%1").arg(etapa, 2, 10, QLatin1Char('0')));
    const auto sim_nao = [](bool valor) {
        return valor ? QStringLiteral("sim") : QStringLiteral("não");
    };
    QString descricao =
        QStringLiteral("etapas %1; testa usuários logados: %2; valida e atualiza versão: %3")
            .arg(etapas.isEmpty() ? QStringLiteral("nenhuma") : etapas.join(u' '),
                 sim_nao(plano.testa_usuarios_logados), sim_nao(plano.valida_atualiza_versao));
    if (plano.versao_fixa)
        descricao += QStringLiteral("; versão fixa %1").arg(plano.numero_versao_fixa);
    return descricao;
}

Dialogos_No_Diario::Dialogos_No_Diario(platform::db::JournalSink& diario)
    : diario_(diario), anterior_(&platform::dialogs::Presenter()) {
    platform::dialogs::SetPresenter(this);
}

Dialogos_No_Diario::~Dialogos_No_Diario() {
    platform::dialogs::SetPresenter(anterior_);
}

int Dialogos_No_Diario::MessageDlg(const platform::dialogs::DialogRequest& request) {
    registra(request.text);
    return anterior_->MessageDlg(request);
}

void Dialogos_No_Diario::ShowMessage(const QString& text) {
    registra(text);
    anterior_->ShowMessage(text);
}

// Written before the dialog opens: a run killed while it waits still leaves it.
void Dialogos_No_Diario::registra(const QString& texto) {
    // Registra_Fim writes this as the FIM line's second field.
    ultimo_ = texto;
    diario_.Note(QStringLiteral("MENSAGEM"), {texto});
}
