#pragma once

#include "platform/Formats.h"

// The process-wide separators follow this locale while the object lives.
class PinnedLocale {
public:
    explicit PinnedLocale(const char* name) : saved_(platform::Separators()) {
        platform::Separators() = platform::FormatSeparators::Of(QLocale(QString::fromLatin1(name)));
    }
    ~PinnedLocale() { platform::Separators() = saved_; }
    PinnedLocale(const PinnedLocale&) = delete;
    PinnedLocale& operator=(const PinnedLocale&) = delete;

private:
    platform::FormatSeparators saved_;
};
