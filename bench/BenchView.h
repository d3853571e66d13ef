/*
 * Keeps the step and notice captions and the two gauges that an update run writes, and processes
 * pending Qt events when asked. Every message gets 1 as its answer, and its number is kept in
 * last_message.
 */
#pragma once

#include "update/UpdateView.h"

#include <QCoreApplication>

// The window's part in a run: its gauges, and the events processed once per pass.
class BenchView : public UpdateView {
public:
    void ShowStep(const QString& caption) override { step = caption; }
    QString StepCaption() const override { return step; }
    void ShowNotice(const QString& caption) override { notice = caption; }
    QString NoticeCaption() const override { return notice; }
    platform::ui::GaugeRange& Partial() override { return partial; }
    platform::ui::GaugeRange& Total() override { return total; }
    void ProcessMessages() override { QCoreApplication::processEvents(); }
    // The flag is ignored, so input is never blocked.
    void BlockInput(bool) override {}
    // The message text is ignored; only the number of the most recent message is kept.
    std::uint16_t ShowMessage(std::uint16_t number, const QString&) override {
        last_message = number;
        return 1;
    }
    QString TargetVersionText() const override { return QStringLiteral("0"); }
    QString CompanyCaption() const override { return QStringLiteral("BENCH"); }
    void ClearOptions() override {}

    QString step, notice;
    platform::ui::GaugeRange partial, total;
    std::uint16_t last_message = 0;
};
