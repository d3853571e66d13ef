#pragma once

#include "platform/db/JournalFile.h"
#include "platform/dialogs/Dialogs.h"
#include "update/Plano_Atualizacao.h"

#include <QTextStream>
#include <memory>

// The run journal on disk: one file per run of the program, named by its date and time, in the
// installation's data folder beside the backup scripts ("C:\Vindara\Dados\"), or in the
// temporary folder when that one is missing or cannot be written.
QString Pasta_Diario();
QString Nome_Diario(const QDateTime& inicio);

// Opens the run's journal; what went wrong with it is told once on erros, and the run goes on
// without a journal when no folder takes it.
std::unique_ptr<platform::db::JournalFile> Abre_Diario(QTextStream& erros);

// The connection's parameters as the journal shows them: without the password.
QString Conexao_Sem_Senha(const QStringList& parametros);
// The build's plan in one line: the steps switched on and the options.
QString Descricao_Plano(const Plano_Atualizacao& plano);

// Puts every dialog shown while it lives into the journal, then shows it as before.
class Dialogos_No_Diario : public platform::dialogs::DialogPresenter {
public:
    explicit Dialogos_No_Diario(platform::db::JournalSink& diario);
    ~Dialogos_No_Diario() override;
    Dialogos_No_Diario(const Dialogos_No_Diario&) = delete;
    Dialogos_No_Diario& operator=(const Dialogos_No_Diario&) = delete;

    int MessageDlg(const platform::dialogs::DialogRequest& request) override;
    void ShowMessage(const QString& text) override;

    // The text of the last dialog shown, the run's final message.
    const QString& Ultimo_Texto() const { return ultimo_; }

private:
    void registra(const QString& texto);

    platform::db::JournalSink& diario_;
    platform::dialogs::DialogPresenter* anterior_;
    QString ultimo_;
};
