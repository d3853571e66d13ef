#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace platform::os {

// Text in the Windows ANSI code page (1252). A character the code page lacks becomes "?".
QByteArray ToWindows1252(QStringView text);

// A text file rewritten line by line in the ANSI code page, every line ending in CR LF. Paths may
// be drive-letter paths. The new content replaces the file only when Close succeeds: a file left
// unfinished by an error keeps what it held before. Failures throw platform::Exception.
class AnsiTextFile {
public:
    explicit AnsiTextFile(const QString& path);
    void WriteLine(QStringView line);
    void Close();

private:
    QString path_;
    QSaveFile file_;
};

// Appends one line to a text file, creating the file when it is missing.
void AppendAnsiLine(const QString& path, QStringView line);

} // namespace platform::os
