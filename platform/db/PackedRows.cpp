#include "platform/db/PackedRows.h"

#include <QDataStream>
#include <QIODevice>

namespace platform::db {

namespace {

// A block holds whole rows; one larger than this gets a block of its own.
constexpr qsizetype BlockSize = 64 * 1024;

enum Tag : char { Null, Text, Other, DateTime };

void appendLength(QByteArray& bytes, quint64 length) {
    do {
        const auto low = static_cast<char>(length & 0x7f);
        length >>= 7;
        bytes.append(length ? static_cast<char>(low | 0x80) : low);
    } while (length);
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
            const QByteArray text = value.toString().toUtf8();
            scratch_.append(Text);
            appendLength(scratch_, text.size());
            scratch_.append(text);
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
    if (blocks_.empty() || blocks_.back().size() + scratch_.size() > BlockSize) {
        blocks_.emplace_back();
        blocks_.back().reserve(std::max(BlockSize, scratch_.size()));
    }
    blocks_.back().append(scratch_);
}

bool PackedRows::Read(QVector<QVariant>& row) {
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
            value = dates_[date_++];
            continue;
        }
        const auto length = static_cast<qsizetype>(readLength(at));
        if (tag == Text) {
            value = QString::fromUtf8(at, length);
        } else {
            QDataStream stream(QByteArray::fromRawData(at, length));
            stream.setVersion(QDataStream::Qt_6_0);
            stream >> value;
        }
        at += length;
    }
    offset_ = at - block.constData();
    return true;
}

void PackedRows::Clear() {
    blocks_.clear();
    dates_.clear();
    Rewind();
}

} // namespace platform::db
