/*
 * Declares the update window, both a Qt widget and the UpdateView through which the run shows its
 * steps, notices and gauges. The widget pointers are public and set in buildComponents, with Qt
 * parenting holding them, while the window owns its Atualizacao through execucao_. plano_ is a
 * reference, so the plan must outlive the window; it is declared before execucao_, so it is bound
 * before the run is built from it. The Form and Click members are the handlers wired in
 * buildComponents, and the UpdateView overrides map the run's calls onto the labels, gauges and
 * option boxes.
 */
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/Gauge.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/PaintThrottle.h"
#include "update/Atualizacao.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// The update window: company, versions, the options, Executar, the blinking backup reminder and
// the step at work. The run itself lives in Atualizacao; this window is its face.
class Tfrm_Mnt : public QWidget, public UpdateView {
public:
    Tfrm_Mnt(Tdm& dados, const Plano_Atualizacao& plano, QWidget* parent = nullptr);
    ~Tfrm_Mnt() override;

    QFrame* pnl_Dad;
    platform::ui::Label* lbl_Emp;
    platform::ui::Label* lbl_Tot;
    platform::ui::Gauge* gg_Tot;
    platform::ui::Label* lbl_Par;
    platform::ui::Gauge* gg_Par;
    QGroupBox* grpbx_Ver;
    platform::ui::Label* lbl_Bse_Atu;
    platform::ui::CalcEdit* jvclcedt_Dad_Atu;
    platform::ui::Label* lbl_Bse_Fut;
    platform::ui::CalcEdit* jvclcedt_Dad_Fut;
    QPushButton* btbtn_Executar;
    QCheckBox* chckbx_Tes_Usu_Log;
    QCheckBox* chckbx_Val_Atu_Ver;
    QFrame* pnl_Avi;
    QTimer* tmr_Avi;
    platform::ui::Label* lbl_Avi;
    QFrame* pnl_Atu;
    platform::ui::Label* lbl_Atu;

    // Set only by the close key, never cleared.
    bool Fechou_Tela = false;
    // Asked on Executar before the run sequence; false leaves the window as it was, nothing run.
    std::function<bool()> Antes_Da_Execucao;
    // The run belongs to the window and lives as long as it does.
    Atualizacao& Execucao() { return *execucao_; }

    void FormCreate();
    void FormActivate();
    void FormKeyDown(std::uint16_t& key, platform::ui::ShiftState shift);
    void tmr_AviTimer();
    void btbtn_ExecutarClick();

    // UpdateView
    void ShowStep(const QString& caption) override;
    QString StepCaption() const override;
    void ShowNotice(const QString& caption) override;
    QString NoticeCaption() const override;
    platform::ui::GaugeRange& Partial() override;
    platform::ui::GaugeRange& Total() override;
    void ProcessMessages() override;
    void CountingRows(bool on) override;
    void BlockInput(bool block) override;
    std::uint16_t ShowMessage(std::uint16_t number, const QString& extra) override;
    QString TargetVersionText() const override;
    QString CompanyCaption() const override;
    void ClearOptions() override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildComponents();
    void recusaForaDeSequencia();

    const Plano_Atualizacao& plano_;
    std::unique_ptr<Atualizacao> execucao_;
    platform::ui::PaintThrottle* pintura_;
    // Set once by the out-of-sequence refusal and never cleared; Executar does nothing while it is
    // set.
    bool recusada_ = false;
};

// Starts as null; nothing shown here sets it.
extern Tfrm_Mnt* frm_Mnt;
