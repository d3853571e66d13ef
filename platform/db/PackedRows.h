#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <QVector>
#include <vector>

namespace platform::db {

// The rows of a select kept on the client, read once, in the order they came. Each value is
// packed as its bytes (text as UTF-8) into large blocks, so a row costs little more than its
// text: a QVariant of its own per value would cost several times that. A date and time is kept
// as itself, as small as its bytes and far cheaper to read back than to rebuild.
class PackedRows {
public:
    void Append(const QVector<QVariant>& row);
    // Reads the next row into row, which keeps its size; false after the last one.
    bool Read(QVector<QVariant>& row);
    // Reading starts again from the first row.
    void Rewind() {
        block_ = 0;
        offset_ = 0;
        date_ = 0;
    }
    void Clear();

private:
    std::vector<QByteArray> blocks_;
    std::vector<QDateTime> dates_;
    QByteArray scratch_;
    std::size_t block_ = 0;
    qsizetype offset_ = 0;
    std::size_t date_ = 0;
};

} // namespace platform::db
