/*
 * Writes text files line by line in Windows-1252 with CR LF ends, through a TextFile that stays
 * closed until Rewrite or Append opens it. open closes any earlier handle first, so the same
 * object can switch between rewriting and appending. Every failure goes through fail, which throws
 * with the path as the user wrote it and, when it differs, as mapped on this host.
 */
#include "platform/os/TextFile.h"

#include "platform/Exception.h"
#include "platform/os/System.h"

#include <QFileInfo>

namespace platform::os {

namespace {

// Windows-1252 departs from Latin-1 only in 0x80-0x9F; the five unused bytes map to nothing.
constexpr char16_t Bytes80To9F[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char toWindows1252(char16_t c) {
    // Characters below 0x80 return here, so the table's zero entries never match and a character
    // for an unused byte, such as U+0081, becomes '?'.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (Bytes80To9F[i] == c)
            return static_cast<char>(0x80 + i);
    return '?';
}

// The path as the user knows it, and where it lives on this host when that differs.
QString describe(const QString& path) {
    const QString host = MapDrivePath(path);
    return host == path ? QStringLiteral("\"%1\"").arg(path)
                        : QStringLiteral("\"%1\" (%2)").arg(path, host);
}

} // namespace

QByteArray ToWindows1252(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // Each UTF-16 unit is converted alone, so a character beyond U+FFFF gives two '?'.
    for (const QChar c : text)
        bytes.append(toWindows1252(c.unicode()));
    return bytes;
}

// path_ is declared before file_ and so is set first; file_ reads it because the move has already
// emptied the parameter.
TextFile::TextFile(QString path) : path_(std::move(path)), file_(MapDrivePath(path_)) {}

void TextFile::Rewrite() {
    open(QIODevice::WriteOnly | QIODevice::Truncate, "create");
}

void TextFile::Append() {
    open(QIODevice::WriteOnly | QIODevice::Append, "open");
}

void TextFile::open(QIODevice::OpenMode mode, const char* action) {
    file_.close();
    if (!file_.open(mode))
        fail(action);
}

void TextFile::WriteLine(const QString& line) {
    if (!file_.isOpen())
        throw Exception(QStringLiteral("File %1 is not open").arg(describe(path_)));
    if (file_.write(ToWindows1252(line) + "\r\n") < 0)
        fail("write");
}

void TextFile::Flush() {
    // Flushing a closed file does nothing rather than fail.
    if (file_.isOpen() && !file_.flush())
        fail("write");
}

void TextFile::Close() {
    file_.close();
}

void TextFile::fail(const char* action) const {
    throw Exception(QStringLiteral("Cannot %1 file %2: %3")
                        .arg(QLatin1String(action), describe(path_), file_.errorString()));
}

bool FileExists(const QString& path) {
    const QFileInfo info(MapDrivePath(path));
    return info.exists() && !info.isDir();
}

void RemoveFile(const QString& path) {
    QFile file(MapDrivePath(path));
    // A missing path is no error; only an existing file that stays raises.
    if (FileExists(path) && !file.remove())
        throw Exception(
            QStringLiteral("Cannot delete file %1: %2").arg(describe(path), file.errorString()));
}

} // namespace platform::os
