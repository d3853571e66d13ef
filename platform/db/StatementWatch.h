#pragma once

#include <QString>
#include <utility>

namespace platform::db {

class Connection;

// Told when each statement of a connection starts and ends, on the thread that sends it.
class StatementWatch {
public:
    virtual ~StatementWatch() = default;

    // The connection is open and the statement goes out next.
    virtual void Started(Connection& connection) = 0;
    // The statement has ended with the database's error, empty when it went through. Answers the
    // error as it is to be raised: the watch explains a statement it has cancelled.
    virtual QString Ended(const QString& error) = 0;
    // From another thread: cancels the statement under way, where the database allows.
    virtual void Interrupt() {}
};

// Started and Ended around one statement of a connection that has a watch.
class WatchScope {
public:
    WatchScope(StatementWatch* watch, Connection& connection) : watch_(watch) {
        if (watch_)
            watch_->Started(connection);
    }
    ~WatchScope() {
        if (watch_)
            watch_->Ended({});
    }
    WatchScope(const WatchScope&) = delete;
    WatchScope& operator=(const WatchScope&) = delete;

    // The statement failed with error: the text to raise.
    QString Failed(const QString& error) {
        StatementWatch* watch = std::exchange(watch_, nullptr);
        return watch ? watch->Ended(error) : error;
    }

private:
    StatementWatch* watch_;
};

} // namespace platform::db
