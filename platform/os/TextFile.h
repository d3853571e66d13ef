#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace platform::os {

// Text in the ANSI code page of the machines the files are read on (Windows-1252); a character
// that code page lacks becomes '?'.
QByteArray ToWindows1252(const QString& text);

// A text file as the original platform writes them: Windows-1252, each line ended by CR LF. The
// path may be a drive-letter path. Every failure raises platform::Exception naming the path.
class TextFile {
public:
    explicit TextFile(QString path);

    const QString& Path() const { return path_; }
    bool IsOpen() const { return file_.isOpen(); }

    void Rewrite(); // creates the file, or empties it when it exists
    void Append();  // opens it for adding lines at its end, creating it when missing
    void WriteLine(const QString& line);
    void Flush(); // what was written so far reaches the file
    void Close(); // never raises: Flush first where a lost line matters

private:
    void open(QIODevice::OpenMode mode, const char* action);
    [[noreturn]] void fail(const char* action) const;

    QString path_;
    QFile file_;
};

bool FileExists(const QString& path);
// Deletes a file that exists; raises when it stays.
void RemoveFile(const QString& path);

} // namespace platform::os
