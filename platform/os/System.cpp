/*
 * Maps drive-letter paths below a configurable drive root off Windows and builds file search,
 * removal, rename and volume serial lookups on that mapping. It also blocks input, through the
 * Windows call or elsewhere an application-wide event filter plus an optional keyboard and mouse
 * grab, tracked in swallower and grabbedWindow; it reports on the terminal, finds the temporary
 * folder and sets the time zone variable. The drive root is one shared string that SetDriveRoot
 * replaces, so paths mapped before and after a change differ.
 */
#include "platform/os/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QWindow>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif
#include <cstdio>

#ifndef MANUTENCAO_DRIVE_ROOT
#define MANUTENCAO_DRIVE_ROOT "/mnt"
#endif

namespace platform::os {

namespace {

// A function-local static starts from the build's drive-root macro on first use and is shared by
// every caller.
QString& driveRoot() {
    static QString root = QStringLiteral(MANUTENCAO_DRIVE_ROOT);
    return root;
}

bool isInputEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// Swallows every input event the application receives while installed.
class InputSwallower : public QObject {
public:
    // Returning true stops the event, so an input event never reaches its target; any other event
    // passes.
    bool eventFilter(QObject*, QEvent* event) override { return isInputEvent(event->type()); }
};

InputSwallower* swallower = nullptr;
QPointer<QWindow> grabbedWindow;

} // namespace

QString ExecutableFileName() {
    const QString path = QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path);
#else
    return path;
#endif
}

QString ExtractFilePath(const QString& fileName) {
    // lastIndexOf gives -1 when a separator is missing, so a bare name yields an empty folder;
    // "C:\a\b.txt" gives "C:\a\".
    const qsizetype last = std::max(fileName.lastIndexOf(u'\\'), fileName.lastIndexOf(u'/'));
    return fileName.left(last + 1);
}

void SetDriveRoot(const QString& root) {
    driveRoot() = root;
}

QString DriveRoot() {
    return driveRoot();
}

QString MapDrivePath(const QString& path) {
#ifdef Q_OS_WIN
    return path;
#else
    // A single leading backslash is rooted on the current drive and mapped as C:; a UNC path
    // starting with two backslashes falls through and comes back unchanged.
    if (path.startsWith(u'\\') && !path.startsWith(QLatin1String("\\\\")))
        return MapDrivePath(QStringLiteral("C:") + path);
    // Anything without a letter and a colon at the start, relative paths included, is returned as
    // it is.
    if (path.size() < 2 || path[1] != u':' || !path[0].isLetter())
        return path;
    QString rest = path.mid(2);
    rest.replace(u'\\', u'/');
    if (!rest.startsWith(u'/'))
        rest.prepend(u'/');
    // With root "/mnt", "C:\Dados\x.txt" becomes "/mnt/c/Dados/x.txt", and a bare "D:" or
    // drive-relative "D:x" is rooted: "/mnt/d/" and "/mnt/d/x".
    return driveRoot() + u'/' + path[0].toLower() + rest;
#endif
}

QVector<FoundFile> FindFiles(const QString& mask) {
    const QString mapped = MapDrivePath(mask);
    const qsizetype last = std::max(mapped.lastIndexOf(u'/'), mapped.lastIndexOf(u'\\'));
    QString pattern;
    // Only the last part becomes a pattern: "*" turns into ".*", "?" into ".", and every other
    // character is escaped, so "*.txt" matches as ".*\.txt" over the whole name.
    for (const QChar c : mapped.mid(last + 1))
        pattern += c == u'*'   ? QStringLiteral(".*")
                   : c == u'?' ? QStringLiteral(".")
                               : QRegularExpression::escape(QString(c));
    const QRegularExpression name(QRegularExpression::anchoredPattern(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
    // A mask without a separator searches the current folder; a folder that does not exist lists
    // no entries.
    const QDir folder(last < 0 ? QStringLiteral(".") : mapped.left(last + 1));
    QVector<FoundFile> found;
    for (const QFileInfo& entry :
         folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                              QDir::Name | QDir::IgnoreCase))
        if (name.match(entry.fileName()).hasMatch())
            found.append({entry.fileName(), entry.isDir()});
    return found;
}

bool RemoveFile(const QString& path) {
    const QString mapped = MapDrivePath(path);
    return !QFileInfo(mapped).isDir() && QFile::remove(mapped);
}

bool RenameFile(const QString& from, const QString& to) {
    const QString target = MapDrivePath(to);
    return !QFileInfo::exists(target) && QDir().rename(MapDrivePath(from), target);
}

std::optional<std::uint32_t> VolumeSerialNumber(const QString& root) {
#ifdef Q_OS_WIN
    wchar_t label[12];
    DWORD serial = 0;
    const std::wstring wroot = root.toStdWString();
    if (!GetVolumeInformationW(wroot.c_str(), label, 12, &serial, nullptr, nullptr, nullptr, 0))
        return std::nullopt;
    return static_cast<std::uint32_t>(serial);
#else
    struct statvfs info {};
    if (statvfs(QFile::encodeName(MapDrivePath(root)).constData(), &info) != 0)
        return std::nullopt;
    // Off Windows the answer is the low 32 bits of the file system id statvfs gives for the mapped
    // path.
    return static_cast<std::uint32_t>(info.f_fsid & 0xFFFFFFFFu);
#endif
}

bool BlockInput(bool block) {
#ifdef Q_OS_WIN
    return ::BlockInput(block ? TRUE : FALSE) != 0;
#else
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // A repeated block or unblock changes nothing and still answers true; only a missing
    // application answers false.
    if (block && !swallower) {
        swallower = new InputSwallower;
        app->installEventFilter(swallower);
        // Grabbing through the application's active window holds the desktop's keyboard and
        // pointer under X11; other window systems refuse it (some with a warning), and there only
        // this application waits.
        auto* window = QGuiApplication::focusWindow();
        if (window && QGuiApplication::platformName() == QLatin1String("xcb")) {
            window->setKeyboardGrabEnabled(true);
            window->setMouseGrabEnabled(true);
            // Held through a QPointer, so a window destroyed meanwhile reads as null and the
            // unblock skips releasing it.
            grabbedWindow = window;
        }
    } else if (!block && swallower) {
        app->removeEventFilter(swallower);
        // The filter is removed from the application before it is deleted, so no event reaches a
        // deleted object.
        delete swallower;
        swallower = nullptr;
        if (grabbedWindow) {
            grabbedWindow->setKeyboardGrabEnabled(false);
            grabbedWindow->setMouseGrabEnabled(false);
            grabbedWindow = nullptr;
        }
    }
    return true;
#endif
}

bool InputBlocked() {
    return swallower != nullptr;
}

bool StandardOutputIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stdout)) != 0;
#else
    return isatty(fileno(stdout)) != 0;
#endif
}

int TerminalColumns() {
#ifdef Q_OS_WIN
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info))
        return 0;
    // The visible window's width, not the buffer's: Left 0 and Right 119 give 120 columns.
    return info.srWindow.Right - info.srWindow.Left + 1;
#else
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
#endif
}

// Qt answers an empty path for a named folder that does not exist, which a caller would take for
// the current folder or the root.
QString TemporaryFolder(QString& problem) {
    const QString folder = QDir::tempPath();
    // An empty path, or one that is not an existing folder, goes on to find out why.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
#ifdef Q_OS_WIN
    const QString variable = QStringLiteral("TEMP");
#else
    const QString variable = QStringLiteral("TMPDIR");
#endif
    // The variable is read directly to name the folder in the message; when unset, Qt's own answer
    // is named instead.
    QString named = qEnvironmentVariable(variable.toLatin1().constData());
    if (named.isEmpty())
        named = folder;
    // For example, TMPDIR set to a missing /x gives "a pasta temporária /x (TMPDIR) não existe",
    // and the answer is empty.
    if (named.isEmpty())
        problem = QStringLiteral("a pasta temporária do sistema não existe");
    else
        problem =
            (QFileInfo::exists(named) ? QStringLiteral("a pasta temporária %1 (%2) não é uma pasta")
                                      : QStringLiteral("a pasta temporária %1 (%2) não existe"))
                .arg(QDir::toNativeSeparators(named), variable);
    return {};
}

// A TZ already set is left as it is.
void ReadTimeZoneOnce() {
#ifndef Q_OS_WIN
    // Without TZ, glibc looks at /etc/localtime again on every conversion to local time: once
    // per date a query reads and per line the journal dates. Naming the same file makes it once.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
#endif
}

} // namespace platform::os
