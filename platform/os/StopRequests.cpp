/*
 * Catches stop requests through process-wide state, since a signal or console handler can reach no
 * object. The StopRequests constructor clears the shared request and installs Handlers, which hold
 * the stop callback by reference; destroying it removes them. On Windows the console handler calls
 * stop directly on the system's thread; elsewhere the signal handler only records the signal and
 * writes a byte to a pipe, and a thread reading the pipe calls stop.
 */
#include "platform/os/StopRequests.h"

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <thread>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace platform::os {

namespace {

// The first request, as the handlers leave it: they run in a signal's context (or, on Windows, on
// a thread the system starts for them), where little else may be touched. 0 before one came.
std::atomic<int> requested{0};

#ifdef Q_OS_WIN

QString NameOf(int request) {
    // Requests are stored as the console event plus one, since the Ctrl-C event is 0 and 0 means
    // no request; subtracting undoes that, so a stored 1 names Ctrl-C.
    switch (static_cast<DWORD>(request - 1)) {
    case CTRL_C_EVENT:
        return QStringLiteral("Ctrl-C");
    case CTRL_BREAK_EVENT:
        return QStringLiteral("Ctrl-Break");
    case CTRL_CLOSE_EVENT:
        return QStringLiteral("o fechamento do console");
    case CTRL_LOGOFF_EVENT:
        return QStringLiteral("o fim da sessão do usuário");
    default:
        return QStringLiteral("o desligamento do sistema");
    }
}

std::function<void(const QString&)>* stopOnEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    const int request = static_cast<int>(event) + 1;
    // exchange hands back the earlier value, so only a request arriving after another finds it
    // nonzero.
    if (requested.exchange(request) != 0)
        _exit(1);
    if (stopOnEvent)
        (*stopOnEvent)(NameOf(request));
    // TRUE marks the event handled, so the system calls no later handler in the chain.
    return TRUE;
}

#else

QString NameOf(int signal) {
    switch (signal) {
    case SIGINT:
        return QStringLiteral("Ctrl-C (SIGINT)");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    default:
        return QStringLiteral("SIGHUP");
    }
}

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP};
int wake[2] = {-1, -1}; // the handler writes a byte that wakes the thread reading the other end

// Only the atomic exchange, _exit and write run here, as little else may run inside a signal
// handler.
void OnSignal(int signal) {
    if (requested.exchange(signal) != 0)
        _exit(1);
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wake[1], &byte, 1);
}

#endif

} // namespace

#ifdef Q_OS_WIN

struct StopRequests::Handlers {
    explicit Handlers(std::function<void(const QString&)>& stop) {
        stopOnEvent = &stop;
        SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    }
    ~Handlers() {
        SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
        stopOnEvent = nullptr;
    }
};

#else

// The handlers, and the thread that calls stop outside the signal's context.
struct StopRequests::Handlers {
    explicit Handlers(std::function<void(const QString&)>& stop) {
        // Without a pipe no thread starts and no handler is installed; the destructor then finds
        // the thread not joinable and does nothing.
        if (::pipe(wake) != 0)
            return;
        thread = std::thread([&stop] {
            char byte = 0;
            // A byte of 1 is a request; the destructor's byte of 0, or a read that fails or finds
            // the pipe closed, ends the loop.
            while (::read(wake[0], &byte, 1) == 1 && byte == 1)
                stop(NameOf(requested.load()));
        });
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            sigaction(Signals[i], &action, &previous[i]);
    }
    ~Handlers() {
        if (!thread.joinable())
            return;
        // The previous actions come back before the thread is woken to end, so a later signal no
        // longer reaches OnSignal.
        for (std::size_t i = 0; i < std::size(Signals); ++i)
            sigaction(Signals[i], &previous[i], nullptr);
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write(wake[1], &byte, 1);
        thread.join();
        ::close(wake[0]);
        ::close(wake[1]);
        wake[0] = wake[1] = -1;
    }
    Handlers(const Handlers&) = delete;
    Handlers& operator=(const Handlers&) = delete;

    std::thread thread;
    struct sigaction previous[std::size(Signals)] = {};
};

#endif

StopRequests::StopRequests(std::function<void(const QString& name)> stop) : stop_(std::move(stop)) {
    requested = 0;
    // Handlers keeps a reference to stop_, which is declared before handlers_ and so outlives it:
    // the thread is joined before the callback is destroyed.
    handlers_ = std::make_unique<Handlers>(stop_);
}

StopRequests::~StopRequests() = default;

bool StopRequests::Requested() const {
    return requested.load() != 0;
}

QString StopRequests::Name() const {
    const int request = requested.load();
    return request == 0 ? QString() : NameOf(request);
}

} // namespace platform::os
