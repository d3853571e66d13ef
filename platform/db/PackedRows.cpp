/*
 * Keeps rows of QVariant values packed into byte blocks of about 64 KiB, each value a one-byte tag
 * followed by its encoded bytes. Append encodes a row into scratch_ and adds it to the last block,
 * and Read decodes the next row into the caller's vector. Date-times live outside the blocks in
 * dates_ and are taken back by a running index, so rows must be read in the order they were
 * appended. The vector passed to Read must have as many entries as the appended row.
 */
#include "platform/db/PackedRows.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>

namespace platform::db {

namespace {

// A block holds whole rows; one larger than this gets a block of its own.
constexpr qsizetype BlockSize = 64 * 1024;

enum Tag : char { Null, Text, Other, DateTime };

// Writes seven bits per byte, lowest first, with the high bit set while more follow; 300 becomes
// 0xAC then 0x02.
void appendLength(QByteArray& bytes, quint64 length) {
    do {
        const auto low = static_cast<char>(length & 0x7f);
        length >>= 7;
        bytes.append(length ? static_cast<char>(low | 0x80) : low);
    } while (length);
}

// Its length, then its UTF-8 bytes. The text of a number or a code is ASCII, and is copied as it
// is instead of being encoded into a byte array of its own.
void appendText(QByteArray& bytes, const QString& text) {
    const bool ascii =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        const QByteArray utf8 = text.toUtf8();
        appendLength(bytes, utf8.size());
        bytes.append(utf8);
        return;
    }
    // Each character here is below 0x80, so the count of UTF-16 units equals the byte count.
    appendLength(bytes, text.size());
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    std::transform(text.cbegin(), text.cend(), bytes.data() + start,
                   [](QChar c) { return static_cast<char>(c.unicode()); });
}

quint64 readLength(const char*& at) {
    quint64 length = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        length |= quint64(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return length;
    }
}

} // namespace

void PackedRows::Append(const QVector<QVariant>& row) {
    scratch_.clear();
    for (const QVariant& value : row) {
        if (value.isNull()) {
            scratch_.append(Null);
        } else if (value.typeId() == QMetaType::QString) {
            scratch_.append(Text);
            appendText(scratch_, *static_cast<const QString*>(value.constData()));
        } else if (value.typeId() == QMetaType::QDateTime) {
            scratch_.append(DateTime);
            dates_.push_back(value.toDateTime());
        } else {
            // Whatever else the driver answers (a number, a date alone) keeps its type exactly.
            QByteArray bytes;
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_6_0);
            stream << value;
            scratch_.append(Other);
            appendLength(scratch_, bytes.size());
            scratch_.append(bytes);
        }
    }
    // Rows never straddle blocks, so Read can decode a row from one block without crossing into
    // the next.
    if (blocks_.empty() || blocks_.back().size() + scratch_.size() > BlockSize) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(BlockSize, scratch_.size()));
    }
    blocks_.back().append(scratch_);
}

bool PackedRows::Read(QVector<QVariant>& row) {
    // The end of a block moves reading to the start of the next one before the end-of-data test.
    if (block_ < blocks_.size() && offset_ == blocks_[block_].size()) {
        ++block_;
        offset_ = 0;
    }
    if (block_ >= blocks_.size())
        return false;
    const QByteArray& block = blocks_[block_];
    const char* at = block.constData() + offset_;
    for (QVariant& value : row) {
        const char tag = *at++;
        if (tag == Null) {
            value = QVariant();
            continue;
        }
        if (tag == DateTime) {
            // date_ follows the order in which Append pushed date-times, across all rows.
            value = dates_[date_++];
            continue;
        }
        const auto length = static_cast<qsizetype>(readLength(at));
        if (tag == Text) {
            value = QString::fromUtf8(at, length);
        } else {
            // Reads the bytes in place without copying them; the block outlives the stream.
            QDataStream stream(QByteArray::fromRawData(at, length));
            stream.setVersion(QDataStream::Qt_6_0);
            stream >> value;
        }
        at += length;
    }
    // Keeps the position where the next call resumes.
    offset_ = at - block.constData();
    return true;
}

void PackedRows::Clear() {
    blocks_.clear();
    dates_.clear();
    Rewind();
}

} // namespace platform::db
