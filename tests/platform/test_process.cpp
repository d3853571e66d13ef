#include "platform/os/Process.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <csignal>
#endif

TEST(ProcessTreeEnder, WindowsEndsTheTreeThroughAHiddenTaskkill) {
    EXPECT_EQ(platform::os::TaskkillParameters(1234),
              QStringLiteral("/c CMD.exe /c taskkill /f /PID 1234 /t"));
}

#ifndef Q_OS_WIN

namespace {

// Alive, and not a zombie waiting for its parent.
bool running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// Only processes that the test starts itself: a shell copied under a name of the test's own,
// which starts a grandchild and waits for it, and a plain sleep.
class SystemEnder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        client = folder.filePath(QStringLiteral("cliente-erp-teste"));
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sh"), client));
        QFile::setPermissions(client, QFile::ReadOwner | QFile::ExeOwner);
    }
    void TearDown() override {
        if (grandchild > 0 && running(grandchild))
            ::kill(static_cast<pid_t>(grandchild), SIGKILL);
        for (QProcess* process : {&shell, &sleeper}) {
            process->kill();
            process->waitForFinished(5000);
        }
    }

    void startShell() {
        shell.start(client, {QStringLiteral("-c"), QStringLiteral("sleep 300 & echo $!; wait")});
        ASSERT_TRUE(shell.waitForStarted(5000));
        ASSERT_TRUE(shell.waitForReadyRead(5000));
        grandchild = shell.readAllStandardOutput().trimmed().toLongLong();
        // Until it has started sleep, the forked child is still a copy of the named program.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return QFileInfo(
                           QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(grandchild)))
                           .fileName() == QLatin1String("sleep");
            },
            5000));
    }

    QTemporaryDir folder;
    QString client;
    QProcess shell;
    QProcess sleeper;
    qint64 grandchild = 0;
};

} // namespace

TEST_F(SystemEnder, EndsTheNamedProgramWithTheProcessesItStarted) {
    startShell();
    platform::os::SystemProcessTreeEnder(QStringLiteral("cliente-erp-teste"))(shell.processId());
    EXPECT_TRUE(shell.waitForFinished(5000));
    EXPECT_EQ(shell.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !running(grandchild); }, 5000));
}

TEST_F(SystemEnder, LeavesAProcessOfAnotherNameAlone) {
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(sleeper.waitForStarted(5000));
    startShell();
    const auto ender = platform::os::SystemProcessTreeEnder(QStringLiteral("cliente-erp-teste"));
    ender(sleeper.processId());
    ender(grandchild); // a sleep too, though started by the named program
    EXPECT_FALSE(sleeper.waitForFinished(300));
    EXPECT_TRUE(running(grandchild));
    EXPECT_EQ(shell.state(), QProcess::Running);
}

#endif
