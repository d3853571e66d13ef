#pragma once

#include <QString>

namespace platform::os {

// Files by drive-letter path (mapped below the drive root off Windows).
bool FileExists(const QString& path);
// Deletes a file that exists; raises platform::Exception naming it when it stays.
void RemoveFile(const QString& path);

} // namespace platform::os
