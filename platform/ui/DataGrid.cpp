/*
 * Reads a query's rows into memory as a Qt table model and shows them in a read-only table view.
 * Reopen copies each row's fields and their display texts into rows_, so data() serves cells
 * without going back to the query; the model is reset once, with the new rows, or empty when any
 * exception is thrown, which then goes on to the caller. DataGrid takes its column widths from the
 * source's columns, makes the first cell current after each reset that brings rows, and repaints
 * its row indicator when the current row changes.
 */
#include "platform/ui/DataGrid.h"

#include "platform/Exception.h"

#include <QPainter>

namespace platform::ui {

DataSource::DataSource(db::Query& query, QVector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), query_(query), columns_(std::move(columns)) {}

void DataSource::Reopen() {
    // Rows are gathered in a local vector, so the model never shows half a load: rows_ changes
    // only inside a begin/end reset pair.
    QVector<Row> rows;
    try {
        query_.Close();
        query_.Open();
        // Every column must be there, rows or none.
        for (const GridColumn& column : columns_)
            query_.FieldByName(column.field);
        while (!query_.Eof()) {
            Row row;
            for (const GridColumn& column : columns_) {
                row.fields.append(query_.FieldByName(column.field));
                // Each text is made from the field just appended, so fields and texts stay
                // index-aligned with columns_.
                row.texts.append(column.text(row.fields.constLast()));
            }
            rows.append(std::move(row));
            query_.Next();
        }
    } catch (...) {
        beginResetModel();
        rows_.clear();
        endResetModel();
        throw;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Field names match without regard to case and the first such column wins; row must be below
// rowCount().
const db::Field& DataSource::Value(int row, const QString& field) const {
    for (qsizetype column = 0; column < columns_.size(); ++column)
        if (columns_[column].field.compare(field, Qt::CaseInsensitive) == 0)
            return rows_.at(row).fields.at(column);
    throw Exception(QStringLiteral("Campo '%1' não encontrado").arg(field));
}

int DataSource::rowCount(const QModelIndex& parent) const {
    // A table has no child rows: a valid parent gets no rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int DataSource::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant DataSource::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return rows_.at(index.row()).texts.at(index.column());
    // Every cell is centred.
    if (role == Qt::TextAlignmentRole)
        return static_cast<int>(Qt::AlignCenter);
    return {};
}

QVariant DataSource::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columns_.at(section).title;
    return {};
}

namespace {

// The narrow column left of the rows, with a triangle beside the current one.
class RowIndicator : public QHeaderView {
public:
    explicit RowIndicator(QTableView& grid) : QHeaderView(Qt::Vertical, &grid), grid_(grid) {
        setSectionResizeMode(QHeaderView::Fixed);
        setFixedWidth(12);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        // The section leaves the painter clipped to nothing.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        // Only the current row's section gets the triangle; with no current index the row is -1,
        // which matches no section.
        if (logicalIndex != grid_.currentIndex().row())
            return;
        // The triangle points right about the section's centre, 4 pixels wide and 8 tall: corners
        // at (-2,-4), (-2,4) and (2,0).
        const QPointF centre = QRectF(rect).center();
        const QPointF triangle[] = {centre + QPointF(-2, -4), centre + QPointF(-2, 4),
                                    centre + QPointF(2, 0)};
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::WindowText));
        painter->drawPolygon(triangle, 3);
    }

private:
    QTableView& grid_;
};

} // namespace

DataGrid::DataGrid(QWidget* parent) : QTableView(parent) {
    // The view takes ownership of the indicator.
    setVerticalHeader(new RowIndicator(*this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setShowGrid(true);
    setTabKeyNavigation(true);
    setWordWrap(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    QFont titles = horizontalHeader()->font();
    titles.setBold(true);
    titles.setUnderline(true);
    horizontalHeader()->setFont(titles);
}

void DataGrid::SetDataSource(DataSource* source) {
    source_ = source;
    setModel(source);
    // Columns() and columnCount() have the same size, so each column takes the width given for it.
    for (int column = 0; column < source->columnCount(); ++column)
        setColumnWidth(column, source->Columns().at(column).width);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        // A reset with no rows leaves the current index as the reset left it.
        if (source_->rowCount() > 0)
            setCurrentIndex(source_->index(0, 0));
    });
    // The indicator's whole viewport is repainted, so the triangle leaves the old row and appears
    // on the new one.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, verticalHeader(),
            [this] { verticalHeader()->viewport()->update(); });
}

int DataGrid::CurrentRow() const {
    // -1 when no cell is current, as after loading an empty source.
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

} // namespace platform::ui
