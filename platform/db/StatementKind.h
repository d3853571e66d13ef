#pragma once

#include <QString>
#include <optional>

namespace platform::db {

// What a statement does to the transaction it runs in, read from its first word.
enum class StatementKind {
    Read,        // select, with: changes nothing
    ChangesRows, // insert, update, delete, merge: undone by a rollback everywhere
    // Oracle commits the open transaction before and after it, so no rollback undoes it or what
    // came before it: data definition (create, alter, drop, rename, truncate, grant, revoke,
    // comment, ...) and PL/SQL, whose body may commit or define anything.
    CommitsImplicitly,
    EndsTransaction, // commit, rollback, savepoint: would end or split a transaction kept open
    Other,           // lock table, set, alter session, ...
};

StatementKind KindOf(const QString& statement);

// Whether the statement takes a sequence's next value, which no rollback gives back.
bool AdvancesSequence(const QString& statement);

// What a statement that changes rows does to them, read from its first word.
enum class RowChange { None, Insert, Update, Delete, Merge };
RowChange RowChangeOf(const QString& statement);

// The table an insert, update, delete or merge changes, in upper case; for an update through a
// join view, the first table of the view. Empty when the statement names none.
QString ChangedTable(const QString& statement);

// A stored program or view as Oracle's dictionary names it: NAME in USER_OBJECTS and USER_ERRORS
// (upper case unless it was quoted), and its type there ("PROCEDURE", "PACKAGE BODY", "VIEW").
struct CompiledObject {
    QString name;
    QString type;

    bool operator==(const CompiledObject&) const = default;
};

// The object that a CREATE [OR REPLACE] of a procedure, function, package (body), trigger, type
// (body) or view makes: Oracle creates it even when it does not compile. Nothing for any other
// statement.
std::optional<CompiledObject> CompiledObjectOf(const QString& statement);

} // namespace platform::db
