/*
 * Tests for and deletes plain files by drive-letter path, mapping each path through MapDrivePath
 * first.
 */
#include "platform/os/Files.h"

#include "platform/Exception.h"
#include "platform/os/System.h"

#include <QFile>
#include <QFileInfo>

namespace platform::os {

bool FileExists(const QString& path) {
    const QFileInfo info(MapDrivePath(path));
    return info.exists() && !info.isDir();
}

void RemoveFile(const QString& path) {
    QFile file(MapDrivePath(path));
    // A missing path or a folder is left alone without error; only a failed removal of an existing
    // file throws.
    if (FileExists(path) && !file.remove())
        throw Exception(
            QStringLiteral("Cannot delete file \"%1\". %2").arg(path, file.errorString()));
}

} // namespace platform::os
