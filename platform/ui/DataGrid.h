#pragma once

#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <functional>

namespace platform::ui {

// One column of a data grid: the field it shows, its title, its width and how a value reads.
struct GridColumn {
    QString field;
    QString title;
    int width = 64;
    std::function<QString(const db::Field&)> text = [](const db::Field& f) { return f.AsString(); };
};

// Between a query and a grid: the query's rows as a table model. The rows are read at once, so a
// field that is missing or does not convert fails the load, as opening the query would.
class DataSource : public QAbstractTableModel {
public:
    DataSource(db::Query& query, QVector<GridColumn> columns, QObject* parent = nullptr);

    // Closes the query, opens it again and reads every row. When that fails the source is left
    // empty and the failure goes on to the caller.
    void Reopen();
    const QVector<GridColumn>& Columns() const { return columns_; }
    // A field of a row as the query gave it.
    const db::Field& Value(int row, const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        QVector<db::Field> fields;
        QStringList texts;
    };

    db::Query& query_;
    QVector<GridColumn> columns_;
    QVector<Row> rows_;
};

// A read-only data grid: whole-row selection, column and row lines, resizable columns, Tab moving
// between cells, titles bold, underlined and centred, and an indicator beside the current row.
// Each (re)load puts the current row on the first.
class DataGrid : public QTableView {
public:
    explicit DataGrid(QWidget* parent = nullptr);

    void SetDataSource(DataSource* source);
    DataSource* Source() const { return source_; }
    // The row the indicator marks, or -1 when there is none.
    int CurrentRow() const;

private:
    DataSource* source_ = nullptr;
};

} // namespace platform::ui
