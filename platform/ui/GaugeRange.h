#pragma once

#include <algorithm>

namespace platform::ui {

// The numbers behind a progress gauge: the position always stays between minimum and maximum.
// A gauge on screen repaints from changed().
class GaugeRange {
public:
    virtual ~GaugeRange() = default;

    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    int Progress() const { return progress_; }

    void SetMinValue(int value) {
        min_ = std::min(value, max_);
        SetProgress(progress_);
    }
    void SetMaxValue(int value) {
        max_ = std::max(value, min_);
        SetProgress(progress_);
    }
    void SetProgress(int value) {
        progress_ = std::clamp(value, min_, max_);
        changed();
    }
    void AddProgress(int value) { SetProgress(progress_ + value); }

    // The share done in whole percent, truncated; 0 when the range is empty.
    int PercentDone() const {
        const long long span = static_cast<long long>(max_) - min_;
        return span == 0 ? 0 : static_cast<int>((progress_ - min_) * 100LL / span);
    }

protected:
    virtual void changed() {}

private:
    int min_ = 0;
    int max_ = 100;
    int progress_ = 0;
};

} // namespace platform::ui
