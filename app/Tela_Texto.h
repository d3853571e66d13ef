#pragma once

#include "platform/dialogs/TextDialogs.h"
#include "update/Atualizacao.h"

#include <QTextStream>
#include <memory>

class Tdm;

// The update window's place in a run from the terminal: the same run sequence, reported as text.
// It prints the company and the versions, one line per step when the step is done, with its pass
// count, and the numbered dialogs; while it lives the dialogs are printed instead of shown.
class Tela_Texto : public UpdateView {
public:
    Tela_Texto(QTextStream& saida, QTextStream& erros);
    ~Tela_Texto() override;
    Tela_Texto(const Tela_Texto&) = delete;
    Tela_Texto& operator=(const Tela_Texto&) = delete;

    // As the update window on its creation: the plan's stored options become the run's globals.
    void Cria(const Plano_Atualizacao& plano);
    // As the window's activation and a click on Executar: the sequence check, the company and
    // versions, the run and its outcome. Answers the exit status.
    int Executa(Tdm& dados, const Plano_Atualizacao& plano);
    // The run, once Executa has started it.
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

private:
    // The total gauge moves once at the end of every step that ran: that is when its line is
    // printed.
    class Total_Etapas : public platform::ui::GaugeRange {
    public:
        explicit Total_Etapas(Tela_Texto& tela) : tela_(tela) {}

    protected:
        void changed() override { tela_.etapaConcluida(); }

    private:
        Tela_Texto& tela_;
    };

    void etapaConcluida();

    QTextStream& saida_;
    platform::dialogs::TextDialogs dialogos_;
    platform::dialogs::DialogPresenter* anterior_;
    QString etapa_;
    bool etapa_aberta_ = false;
    QString aviso_;
    platform::ui::GaugeRange parcial_;
    Total_Etapas total_{*this};
    std::unique_ptr<Atualizacao> execucao_;
};
