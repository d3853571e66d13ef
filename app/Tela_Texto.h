#pragma once

#include "app/Verifica_Backup.h"
#include "platform/db/Connection.h"
#include "platform/dialogs/TextDialogs.h"
#include "platform/os/Process.h"
#include "platform/os/System.h"
#include "update/Atualizacao.h"
#include "update/Simulacao.h"

#include <QElapsedTimer>
#include <QTextStream>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

class Tdm;

// The update window's place in a run from the terminal: the same run sequence, reported as text.
// It prints the company and the versions, one line per step when the step is done, with its pass
// count, and the numbered dialogs; while it lives the dialogs are printed instead of shown. On a
// terminal, a step's progress is one line rewritten in place.
//
// It is also the dry run's view: every statement that changes rows is printed with its row
// count, what is not simulated is listed, and a summary by step and table follows; the dry run
// ends in its own words, never in message 261's.
class Tela_Texto : public UpdateView, public Relato_Simulacao {
public:
    // interativo: the output is a terminal, where a progress line may be rewritten, cut to the
    // width colunas answers (0: not known).
    Tela_Texto(QTextStream& saida, QTextStream& erros, bool interativo = false,
               std::function<int()> colunas = platform::os::TerminalColumns);
    ~Tela_Texto() override;
    Tela_Texto(const Tela_Texto&) = delete;
    Tela_Texto& operator=(const Tela_Texto&) = delete;

    // As the update window on its creation: the plan's stored options become the run's globals.
    void Cria(const Plano_Atualizacao& plano);
    // The backup check before the first step, with its limit in hours (0: off); without a recent
    // backup the run is refused unless sem_backup_recente. Without this call there is no check.
    void Verifica_Backup_Com(int limite_horas, bool sem_backup_recente);
    // The logged-users window's check without a window: the logins are printed; with some, the
    // run is refused (false) unless desconectar asks to disconnect each as F8 does. A dry run
    // lists them and disconnects nobody. A failure to read them leaves as an exception.
    bool Verifica_Usuarios_Logados(Tdm& dados, const platform::os::ProcessTreeEnder& encerra,
                                   bool desconectar, bool simulacao);
    // As the window's activation and a click on Executar: the sequence check, the company and
    // versions, the run and its outcome. Answers the exit status.
    int Executa(Tdm& dados, const Plano_Atualizacao& plano);
    // The same run as a dry run, in one transaction rolled back at the end; como_oracle applies
    // Oracle's rule of what cannot be rolled back on another database too. The reports go to a
    // new temporary folder. Answers the exit status.
    int Simula(Tdm& dados, const Plano_Atualizacao& plano, bool como_oracle);
    // The run, once Executa or Simula has started it.
    const Atualizacao* Execucao() const { return execucao_.get(); }

    // UpdateView
    void ShowStep(const QString& caption) override;
    QString StepCaption() const override { return etapa_; }
    void ShowNotice(const QString& caption) override { aviso_ = caption; }
    QString NoticeCaption() const override { return aviso_; }
    platform::ui::GaugeRange& Partial() override { return parcial_; }
    platform::ui::GaugeRange& Total() override { return total_; }
    void ProcessMessages() override;
    void BlockInput(bool) override {} // there is no input to block without a window
    std::uint16_t ShowMessage(std::uint16_t number, const QString& extra) override;
    QString TargetVersionText() const override;
    QString CompanyCaption() const override;
    void ClearOptions() override {} // the terminal shows no option boxes
    void StepStarted() override;
    void StepEnded(int passes, StepOutcome outcome) override;

    // Relato_Simulacao
    void Linha(const QString& linha) override;
    void Instrucao_Falhou(const QString& instrucao) override;

private:
    bool podeExecutar(const Plano_Atualizacao& plano);
    void imprimeCabecalho();
    int executa();
    void apagaProgresso();
    void imprimeResumo(const Simulacao& simulacao, int codigo, bool desfeita);

    QTextStream& saida_;
    QTextStream& erros_;
    bool interativo_;
    std::function<int()> colunas_;
    platform::dialogs::TextDialogs dialogos_;
    platform::dialogs::DialogPresenter* anterior_;
    QString etapa_;
    bool etapa_aberta_ = false;
    bool etapa_com_linhas_ = false;
    QString aviso_;
    platform::ui::GaugeRange parcial_;
    platform::ui::GaugeRange total_;
    std::unique_ptr<Simulacao> simulacao_; // the run's, when it is a dry run
    std::unique_ptr<Atualizacao> execucao_;
    std::optional<Verifica_Backup> backup_;
    bool sem_backup_recente_ = false;
    QElapsedTimer ultimo_progresso_;
    qsizetype largura_progresso_ = 0; // of the progress line on the screen; 0 for none
    QString falha_;                   // the step and pass a dry run failed in
};
