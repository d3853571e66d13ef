#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace platform::os {

// While it lives, a request to stop the process (Ctrl-C, SIGTERM and SIGHUP; on Windows the
// console's Ctrl-C, Ctrl-Break and close, the user's logoff and the system's shutdown) does not end
// it: the first calls stop, on a thread of its own, with the request's name; a second ends the
// process at once with exit 1. What was in place before comes back when it goes. One at a time.
class StopRequests {
public:
    explicit StopRequests(std::function<void(const QString& name)> stop);
    ~StopRequests();
    StopRequests(const StopRequests&) = delete;
    StopRequests& operator=(const StopRequests&) = delete;

    bool Requested() const;
    // The first request's name; empty before one came.
    QString Name() const;

private:
    struct Handlers;
    std::function<void(const QString&)> stop_;
    std::unique_ptr<Handlers> handlers_;
};

} // namespace platform::os
