#pragma once

#include "platform/ui/GaugeRange.h"

#include <QString>
#include <cstdint>

// How a step ended.
enum class StepOutcome { Done, Failed };

// What the run needs of the update window. The window implements it on widgets; tests record.
class UpdateView {
public:
    virtual ~UpdateView() = default;

    virtual void ShowStep(const QString& caption) = 0; // lbl_Atu
    virtual QString StepCaption() const = 0;
    virtual void ShowNotice(const QString& caption) = 0; // lbl_Avi, made visible
    virtual QString NoticeCaption() const = 0;
    virtual platform::ui::GaugeRange& Partial() = 0; // gg_Par
    virtual platform::ui::GaugeRange& Total() = 0;   // gg_Tot
    virtual void ProcessMessages() = 0;
    // While on, the partial gauge and the notice count rows, thousands a second (step 22): a view
    // may show them less often than they change. Everything else is shown as it changes, before
    // the work that follows, which may block.
    virtual void CountingRows([[maybe_unused]] bool on) {}
    virtual void BlockInput(bool block) = 0;
    virtual std::uint16_t ShowMessage(std::uint16_t number, const QString& extra) = 0;
    virtual QString TargetVersionText() const = 0; // jvclcedt_Dad_Fut as shown
    virtual QString CompanyCaption() const = 0;    // lbl_Emp
    // Unticks chckbx_Tes_Usu_Log and chckbx_Val_Atu_Ver; the run's options stay as they were read.
    virtual void ClearOptions() = 0;
    // Each step that runs, from its frame, once its caption is shown and once it is over: a view
    // that reports the steps one by one reports here. passes: those it ran, or the one it failed
    // in.
    virtual void StepStarted() {}
    virtual void StepEnded([[maybe_unused]] int passes, [[maybe_unused]] StepOutcome outcome) {}
};
