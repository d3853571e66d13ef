/*
 * Ends process trees, asks whether a process still runs, and keeps a process-wide flag recording
 * that the application was asked to end. Terminate sets the flag before asking the event loop to
 * quit, so Terminated stays true after the loop ends, until ResetTermination clears it. On Windows
 * a tree is ended by a hidden cmd.exe running taskkill; elsewhere the tree is read from /proc,
 * parent to children, and each process gets SIGKILL.
 */
#include "platform/os/Process.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cerrno>
#include <csignal>
#endif

namespace platform::os {

namespace {

bool terminated = false;

} // namespace

void Terminate() {
    terminated = true;
    QCoreApplication::quit();
}

bool Terminated() {
    return terminated;
}

void ResetTermination() {
    terminated = false;
}

QString TaskkillParameters(qint64 pid) {
    // For pid 1234 this gives "/c CMD.exe /c taskkill /f /PID 1234 /t".
    return QStringLiteral("/c CMD.exe /c taskkill /f /PID %1 /t").arg(pid);
}

#ifdef Q_OS_WIN

ProcessTreeEnder SystemProcessTreeEnder(const QString&) {
    return [](qint64 pid) {
        const std::wstring parameters = TaskkillParameters(pid).toStdWString();
        ShellExecuteW(nullptr, L"open", L"cmd.exe", parameters.c_str(), nullptr, SW_HIDE);
    };
}

#else

namespace {

// The parent of every process that /proc shows.
QMultiMap<qint64, qint64> childrenByParent() {
    QMultiMap<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        // The name ends at the last ')', and two characters on starts the state: "42 (a b) S 7
        // ..." leaves "S 7 ...", so rest[1] is the parent, 7.
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1)
            children.insert(rest[1].toLongLong(), pid);
    }
    return children;
}

QList<qint64> descendantsOf(qint64 root) {
    const auto children = childrenByParent();
    QList<qint64> found;
    QList<qint64> pending{root};
    // Breadth-first from root; the contains check lists each process once, and the root itself is
    // never listed.
    while (!pending.isEmpty()) {
        const auto kids = children.values(pending.takeFirst());
        for (qint64 kid : kids)
            if (!found.contains(kid) && kid != root) {
                found.append(kid);
                pending.append(kid);
            }
    }
    return found;
}

} // namespace

ProcessTreeEnder SystemProcessTreeEnder(const QString& executable) {
    return [executable](qint64 pid) {
        // 0 and negative numbers would signal whole process groups.
        if (pid <= 0 || executable.isEmpty())
            return;
        // A process that is gone, or whose link cannot be read, has no target and is left alone.
        const QString image = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
        if (image.isEmpty() || QFileInfo(image).fileName() != executable)
            return;
        // Held still while its children are collected: it starts no more, and they keep it as
        // their parent until it is gone.
        ::kill(static_cast<pid_t>(pid), SIGSTOP);
        const QList<qint64> descendants = descendantsOf(pid);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        for (qint64 descendant : descendants)
            ::kill(static_cast<pid_t>(descendant), SIGKILL);
    };
}

#endif

bool ProcessIsRunning(qint64 pid) {
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // Signal 0 only probes: it succeeds for a live process, and an error other than ESRCH, such as
    // EPERM, still means the process exists.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
#endif
}

} // namespace platform::os
