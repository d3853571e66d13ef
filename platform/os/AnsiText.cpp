/*
 * Turns text into Windows-1252 bytes and writes it as CR LF lines, either to a whole file
 * rewritten through QSaveFile or appended one line at a time. Every line passes through lineBytes,
 * which encodes with ToWindows1252 and adds the line end, and toByte picks each byte. An
 * AnsiTextFile is used in order: construct, WriteLine any number of times, then Close, which alone
 * puts the new content in place.
 */
#include "platform/os/AnsiText.h"

#include "platform/Exception.h"
#include "platform/os/System.h"

#include <QFile>
#include <array>

namespace platform::os {

namespace {

// The characters of bytes 0x80 to 0x9F; the five bytes the code page leaves undefined keep the
// control character of the same number, as Windows does.
constexpr std::array<char16_t, 32> upperControls{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Code points below 0x80 and from 0xA0 to 0xFF keep their own value as the byte; only 0x80-0x9F
// needs the table, where index i holds the character of byte 0x80 + i, so a match at index 3 gives
// byte 0x83.
char toByte(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<char>(character);
    for (std::size_t i = 0; i < upperControls.size(); ++i)
        if (upperControls[i] == character)
            return static_cast<char>(0x80 + i);
    return '?';
}

QByteArray lineBytes(QStringView line) {
    return ToWindows1252(line) + "\r\n";
}

} // namespace

QByteArray ToWindows1252(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF yields a single '?' rather than
    // one per UTF-16 unit.
    for (const char32_t character : text.toUcs4())
        bytes.append(toByte(character));
    return bytes;
}

AnsiTextFile::AnsiTextFile(const QString& path) : path_(path), file_(MapDrivePath(path)) {
    if (!file_.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("Não foi possível criar o arquivo \"%1\". %2")
                            .arg(path_, file_.errorString()));
}

void AnsiTextFile::WriteLine(QStringView line) {
    const QByteArray bytes = lineBytes(line);
    if (file_.write(bytes) != bytes.size())
        throw Exception(QStringLiteral("Não foi possível gravar no arquivo \"%1\". %2")
                            .arg(path_, file_.errorString()));
}

void AnsiTextFile::Close() {
    // commit moves the written temporary file over the target; until then the target keeps its old
    // content.
    if (!file_.commit())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo \"%1\". %2")
                            .arg(path_, file_.errorString()));
}

void AppendAnsiLine(const QString& path, QStringView line) {
    QFile file(MapDrivePath(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo \"%1\". %2")
                            .arg(path, file.errorString()));
    const QByteArray bytes = lineBytes(line);
    // The flush makes a failed write surface here, because the closing done when file leaves scope
    // reports nothing.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Exception(QStringLiteral("Não foi possível gravar no arquivo \"%1\". %2")
                            .arg(path, file.errorString()));
}

} // namespace platform::os
