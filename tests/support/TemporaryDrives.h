#pragma once

#include "platform/os/System.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <stdexcept>

// Drive-letter paths mapped into a temporary folder for the life of the object, with the
// program's data folder C:\Vindara\Dados\ in place.
class TemporaryDrives {
public:
    TemporaryDrives() : previous_(platform::os::DriveRoot()) {
        if (!root_.isValid() || !QDir(root_.path()).mkpath(QStringLiteral("c/Vindara/Dados")))
            throw std::runtime_error("cannot make a temporary drive root");
        platform::os::SetDriveRoot(root_.path());
    }
    ~TemporaryDrives() { platform::os::SetDriveRoot(previous_); }
    TemporaryDrives(const TemporaryDrives&) = delete;
    TemporaryDrives& operator=(const TemporaryDrives&) = delete;

    // The host folder of a drive-letter path.
    static QString host(const QString& path) { return platform::os::MapDrivePath(path); }
    static void mkpath(const QString& path) { QDir().mkpath(host(path)); }
    // The bytes of a file, or "<missing>".
    static QByteArray read(const QString& path) {
        QFile file(host(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private:
    QTemporaryDir root_;
    QString previous_;
};
