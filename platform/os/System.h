#pragma once

#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

namespace platform::os {

// The full path of the running executable, and a path's folder up to and including its last
// separator (a backslash or, off Windows, a slash).
QString ExecutableFileName();
QString ExtractFilePath(const QString& fileName);

// Off Windows a drive-letter path lives below a drive root: "C:\Dados\" is <root>/c/Dados/. A
// path rooted on the current drive ("\Dados\") is on C:, the drive the program runs from.
void SetDriveRoot(const QString& root);
QString DriveRoot();
QString MapDrivePath(const QString& path);

// A file search: the entries of the mask's folder whose names match its last part ("*" any run of
// characters, "?" one, case ignored), folders included, "." and ".." never; a missing folder finds
// nothing. Paths here are drive-mapped like every other.
struct FoundFile {
    QString name; // within the folder searched
    bool directory = false;
};
QVector<FoundFile> FindFiles(const QString& mask);
// Answer whether it was done; neither removes a folder's contents or overwrites an entry.
bool RemoveFile(const QString& path);
bool RenameFile(const QString& from, const QString& to);

// The volume serial number of a drive root such as "C:\", when it can be read.
std::optional<std::uint32_t> VolumeSerialNumber(const QString& root);

// Blocks keyboard and pointer input: all of this application's, and the desktop's where the window
// system lets an application grab it. Answers whether the request was carried out.
bool BlockInput(bool block);
bool InputBlocked();

// Local time from a time zone read once, not at every conversion; called before any thread starts,
// as it sets the environment.
void ReadTimeZoneOnce();

// Standard output is a terminal (a console on Windows), not a file or a pipe.
bool StandardOutputIsTerminal();
// The width of that terminal in characters; 0 when it is not one or does not tell.
int TerminalColumns();

// The system's temporary folder (TMPDIR, or /tmp; TEMP on Windows). Empty, with the reason, when
// the folder named does not exist or is not a folder: never a folder made up in its place.
QString TemporaryFolder(QString& problem);

} // namespace platform::os
