#pragma once

#include "platform/Formats.h"
#include "platform/os/System.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The process-wide separators follow this locale while the object lives.
class PinnedLocale {
public:
    explicit PinnedLocale(const char* name) : saved_(platform::Separators()) {
        platform::Separators() = platform::FormatSeparators::Of(QLocale(QString::fromLatin1(name)));
    }
    ~PinnedLocale() { platform::Separators() = saved_; }

private:
    platform::FormatSeparators saved_;
};

// A fresh drive root while the object lives: "C:\" is folder()/c, created empty.
class TemporaryDrives {
public:
    TemporaryDrives() : saved_(platform::os::DriveRoot()) {
        QDir(folder_.path()).mkpath(QStringLiteral("c"));
        platform::os::SetDriveRoot(folder_.path());
    }
    ~TemporaryDrives() { platform::os::SetDriveRoot(saved_); }

    // Creates the folder below C:\, as a relative path with slashes.
    void mkpath(const QString& below) const { QDir(host(below)).mkpath(QStringLiteral(".")); }
    QString host(const QString& below) const {
        return folder_.path() + QStringLiteral("/c/") + below;
    }
    QByteArray read(const QString& below) const {
        QFile file(host(below));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    bool exists(const QString& below) const { return QFile::exists(host(below)); }

private:
    QTemporaryDir folder_;
    QString saved_;
};
