/*
 * Implements the update view without widgets. Each call the run makes is stored in public fields:
 * captions both as the latest value and in order, step starts and ends as text events, and
 * messages with their number and extra text.
 */
#pragma once

#include "update/UpdateView.h"

#include <QStringList>
#include <QVector>

// The update window without widgets: keeps what the run shows so that tests can read it.
class RecordingView : public UpdateView {
public:
    struct Message {
        std::uint16_t number;
        QString extra;
    };

    // A maximum of 22 lets the total gauge read 100 percent after 22 steps.
    RecordingView() { total.SetMaxValue(22); }

    void ShowStep(const QString& caption) override {
        step = caption;
        steps.append(caption);
    }
    QString StepCaption() const override { return step; }
    void ShowNotice(const QString& caption) override {
        notice = caption;
        notices.append(caption);
    }
    QString NoticeCaption() const override { return notice; }
    platform::ui::GaugeRange& Partial() override { return partial; }
    platform::ui::GaugeRange& Total() override { return total; }
    void ProcessMessages() override { ++processed; }
    void BlockInput(bool block) override { blocks.append(block); }
    // Every message is answered with 1, without asking anyone.
    std::uint16_t ShowMessage(std::uint16_t number, const QString& extra) override {
        messages.append({number, extra});
        return 1;
    }

    QString TargetVersionText() const override { return targetVersion; }
    QString CompanyCaption() const override { return company; }
    void ClearOptions() override { ++optionsCleared; }
    // The started event names the last caption shown, so the run must show the step before
    // starting it.
    void StepStarted() override { stepEvents.append(QStringLiteral("started ") + step); }
    void StepEnded(int passes, StepOutcome outcome) override {
        // For example, 50 passes and a failure give "ended in 50, failed".
        stepEvents.append(
            QStringLiteral("ended in %1, %2")
                .arg(QString::number(passes), outcome == StepOutcome::Failed ? "failed" : "done"));
    }

    QString targetVersion;
    QString company = QStringLiteral("E M P R E S A");
    int optionsCleared = 0;
    QString step;
    QStringList steps;
    QStringList stepEvents;
    QString notice;
    QStringList notices;
    platform::ui::GaugeRange partial;
    platform::ui::GaugeRange total;
    int processed = 0;
    QVector<bool> blocks;
    QVector<Message> messages;
};
