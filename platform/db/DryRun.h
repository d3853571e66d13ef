#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

#include <QSqlQuery>

namespace platform::db {

class Backend;

// Told what a dry run does in place of changing the database for good.
class SimulationObserver {
public:
    virtual ~SimulationObserver() = default;
    // A statement that changes rows ran, inside the transaction that will be rolled back.
    virtual void RowsChanged(const QString& statement, qint64 rows) = 0;
    // A statement that was not sent, or whose failure was undone; why, when it failed.
    virtual void Withheld(const QString& statement, const QString& reason) = 0;
    // A statement the database refused; the run then fails as any run would.
    virtual void Failed(const QString& statement, const QString& error) = 0;
    // A statement that ran and took a sequence's next value: the rollback does not give it back.
    virtual void SequenceAdvanced(const QString& statement) = 0;
};

// A dry run on a connection: from its creation to End every statement of the connection runs in
// one transaction, which End rolls back (and so does the dry run's end, should End not be
// reached). A statement that no rollback would undo is withheld (never sent) and told to the
// observer: one that would end the transaction, and one that the connection's database commits
// implicitly (Oracle's data definition), or that Oracle would, when asOracle asks for Oracle's
// rule on another database.
class DryRun {
public:
    DryRun(Connection& connection, SimulationObserver& observer, bool asOracle);
    ~DryRun();
    DryRun(const DryRun&) = delete;
    DryRun& operator=(const DryRun&) = delete;

    // Rolls everything back; the connection then commits each statement as before. Raises
    // DatabaseError when the database would not roll back.
    void End();
    bool Withholds(const QString& statement) const;
    // Once a statement has been withheld, what follows may meet a structure a real run would
    // have changed.
    bool WithheldAny() const { return withheldAny_; }

private:
    // How the connection's queries run their statements while the dry run lasts.
    friend class Query;
    bool withhold(Query& query);
    QSqlQuery& run(Query& query);
    void ran(const QString& statement);
    void execSQL(Query& query);
    void detach();

    Connection& connection_;
    SimulationObserver& observer_;
    Transaction transaction_;
    const Backend& backend_;
    bool asOracle_;
    bool withheldAny_ = false;
};

} // namespace platform::db
