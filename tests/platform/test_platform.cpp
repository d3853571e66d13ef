#include "platform/Formats.h"
#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/JournalFile.h"
#include "platform/db/PackedRows.h"
#include "platform/db/Query.h"
#include "platform/os/System.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GaugeRange.h"

#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using platform::ui::GaugeRange;

// Every kind of value comes back as it went in, row after row, across blocks and after a rewind.
TEST(PackedRows, ReadsBackEveryRowInOrder) {
    const QVector<QVariant> kinds{
        QVariant(),
        QVariant(QMetaType::fromType<QString>()), // a null text, as the driver answers it
        QString(),
        QStringLiteral("1080.250"),
        QStringLiteral("Não é ").repeated(40),     // longer than one length byte holds
        QStringLiteral("0123456789").repeated(20), // so is this, all ASCII
        QDate(2025, 12, 31),
        QDateTime(QDate(2001, 1, 1), QTime(23, 59, 58, 7)),
        QDateTime(QDate(2030, 6, 30), QTime(12, 0), Qt::UTC),
        QDateTime(QDate(1999, 2, 3), QTime(4, 5), Qt::OffsetFromUTC, -3 * 3600),
        qint64(-12345678901),
        12.5,
    };
    platform::db::PackedRows rows;
    constexpr int Count = 3000; // several blocks' worth
    for (int n = 0; n < Count; ++n)
        rows.Append(kinds + QVector<QVariant>{n});
    for (int pass = 0; pass < 2; ++pass) {
        QVector<QVariant> row(kinds.size() + 1);
        for (int n = 0; n < Count; ++n) {
            ASSERT_TRUE(rows.Read(row)) << n;
            EXPECT_TRUE(row[0].isNull() && row[1].isNull());
            for (int i = 2; i < kinds.size(); ++i)
                EXPECT_EQ(row[i], kinds[i]) << i;
            ASSERT_EQ(row.last().toInt(), n);
        }
        EXPECT_FALSE(rows.Read(row));
        rows.Rewind();
    }
    rows.Clear();
    QVector<QVariant> row(1);
    EXPECT_FALSE(rows.Read(row));
}

TEST(GaugeRange, PositionStaysBetweenMinimumAndMaximum) {
    GaugeRange gauge;
    gauge.SetMaxValue(22);
    gauge.AddProgress(1);
    EXPECT_EQ(gauge.Progress(), 1);
    EXPECT_EQ(gauge.PercentDone(), 4); // 1/22 truncated
    gauge.SetProgress(100);
    EXPECT_EQ(gauge.Progress(), 22);
    EXPECT_EQ(gauge.PercentDone(), 100);
    gauge.SetProgress(-5);
    EXPECT_EQ(gauge.Progress(), 0);
    gauge.SetProgress(20);
    gauge.SetMaxValue(10); // a lower maximum pulls the position down with it
    EXPECT_EQ(gauge.Progress(), 10);
}

TEST(GaugeRange, EmptyRangeShowsZeroPercent) {
    GaugeRange gauge;
    gauge.SetMaxValue(0);
    gauge.AddProgress(3);
    EXPECT_EQ(gauge.Progress(), 0);
    EXPECT_EQ(gauge.PercentDone(), 0);
}

TEST(Paths, FolderOfAFileKeepsItsLastSeparator) {
    using platform::os::ExtractFilePath;
    EXPECT_EQ(ExtractFilePath(QStringLiteral("C:\\Vindara\\manutencao.exe")),
              QStringLiteral("C:\\Vindara\\"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("\\\\srv\\share\\bin\\m.exe")),
              QStringLiteral("\\\\srv\\share\\bin\\"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("/opt/vindara/manutencao")),
              QStringLiteral("/opt/vindara/"));
    EXPECT_EQ(ExtractFilePath(QStringLiteral("manutencao")), QString());
}

TEST(Paths, DriveLetterPathsLiveBelowTheDriveRoot) {
    const QString before = platform::os::DriveRoot();
    platform::os::SetDriveRoot(QStringLiteral("/tmp/drives"));
    EXPECT_EQ(platform::os::MapDrivePath(QStringLiteral("C:\\Vindara\\Dados\\")),
              QStringLiteral("/tmp/drives/c/Vindara/Dados/"));
    EXPECT_EQ(platform::os::MapDrivePath(QStringLiteral("D:\\")), QStringLiteral("/tmp/drives/d/"));
    EXPECT_EQ(platform::os::MapDrivePath(QStringLiteral("/already/host")),
              QStringLiteral("/already/host"));
    // Rooted on the current drive, which is C: off Windows; a network path is nobody's drive.
    EXPECT_EQ(platform::os::MapDrivePath(QStringLiteral("\\Vindara\\")),
              QStringLiteral("/tmp/drives/c/Vindara/"));
    EXPECT_EQ(platform::os::MapDrivePath(QStringLiteral("\\\\srv\\Backup\\")),
              QStringLiteral("\\\\srv\\Backup\\"));
    platform::os::SetDriveRoot(before);
}

TEST(Paths, VolumeSerialOfAMissingDriveIsUnreadable) {
    const QString before = platform::os::DriveRoot();
    platform::os::SetDriveRoot(QStringLiteral("/nonexistent-drive-root"));
    EXPECT_FALSE(platform::os::VolumeSerialNumber(QStringLiteral("C:\\")).has_value());
    platform::os::SetDriveRoot(before);
}

TEST(ConnectionParams, SplitFromOneText) {
    EXPECT_EQ(platform::db::ParseParams(QStringLiteral("DriverID=PG; Database=x;;Schema=s ")),
              (QStringList{"DriverID=PG", "Database=x", "Schema=s"}));
}

// A value in double quotes keeps ';', blanks and quotes written twice; shown without the password,
// such a value is quoted again, so that the text reads back the same.
TEST(ConnectionParams, AValueInDoubleQuotesHoldsSemicolons) {
    struct Case {
        const char* text;
        QString password; // as the connection reads it
        bool unclosed;
    };
    const Case cases[] = {
        {R"(User_Name=u;Password="a;b";Schema=s)", "a;b", false},
        {R"(User_Name=u; Password = " a;""b"";" ;Schema=s)", R"( a;"b";)", false},
        {R"(User_Name=u;Password="";Schema=s)", "", false},
        {R"(User_Name=u;Password=a"b;Schema=s)", R"(a"b)", false}, // quotes count only first
        {R"(User_Name=u;Password="a;b;Schema=s)", {}, true},
        {R"(User_Name=u;Password="a"b;Schema=s)", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QStringList entries = platform::db::ParseParams(QString::fromUtf8(c.text));
        ASSERT_GE(entries.size(), 2);
        EXPECT_EQ(entries.first(), "User_Name=u");
        const auto password = platform::db::SplitParam(entries.at(1));
        EXPECT_EQ(password.name, "Password");
        EXPECT_EQ(password.unclosedQuote, c.unclosed);
        if (c.unclosed)
            continue;
        EXPECT_EQ(password.value, c.password);
        EXPECT_EQ(entries.mid(2), QStringList{"Schema=s"});
    }

    const QStringList shown = platform::db::ParamsWithoutPassword(
        platform::db::ParseParams(R"(Database="h;1";Password="x;y";User_Name="a""b")"));
    EXPECT_EQ(shown, (QStringList{R"(Database="h;1")", R"(User_Name=a"b)"}));
    EXPECT_EQ(platform::db::ParamsWithoutPassword(platform::db::ParseParams(shown.join(u';'))),
              shown);
}

TEST(Connection, UnknownOrMissingDriverRaisesADatabaseError) {
    platform::db::Connection unknown(QStringLiteral("c"));
    unknown.Params() = {QStringLiteral("DriverID=Foo")};
    EXPECT_THROW(unknown.Open(), platform::db::DatabaseError);

    // This machine has no Oracle client: the connection says so instead of failing obscurely.
    platform::db::Connection oracle(QStringLiteral("c"));
    oracle.Params() = {QStringLiteral("DriverID=Ora"), QStringLiteral("Database=XE")};
    try {
        oracle.Open();
        ADD_FAILURE() << "expected the Oracle driver to be missing";
    } catch (const platform::db::DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("QOCI"))) << error.what();
    }
    EXPECT_FALSE(oracle.Connected());
}

TEST(Formats, ShortDateUsesThePlatformNotation) {
    const QString before = platform::ShortDateFormat();
    platform::ShortDateFormat() = QStringLiteral("dd/mm/yy");
    EXPECT_EQ(platform::FormatShortDate(QDate(2026, 3, 7)), QStringLiteral("07/03/26"));
    platform::ShortDateFormat() = before;
}

// Oracle gives NUMBER as its shortest text: no trailing zeros, no zero before the point.
TEST(Field, ConvertsNumbersInOraclesTextForm) {
    const std::tuple<const char*, int, double> cases[] = {{"4", 4, 4.0},
                                                          {".5", 0, 0.5},
                                                          {"-.5", 0, -0.5},
                                                          {"-12.125", -12, -12.125},
                                                          {"1234567.8", 1234567, 1234567.8}};
    for (const auto& [text, whole, number] : cases) {
        const platform::db::Field field(QStringLiteral("N"), QString::fromLatin1(text));
        EXPECT_EQ(field.AsInteger(), whole) << text;
        EXPECT_DOUBLE_EQ(field.AsFloat(), number) << text;
        EXPECT_EQ(field.AsString(), QString::fromLatin1(text));
    }
}

// Reading a number must give the very double QString::toDouble gives, whatever the digits, and
// refuse what it refuses.
TEST(Field, ReadsEveryNumberAsQtWould) {
    const char* const texts[] = {
        "0.1",
        "-0",
        "-0.000",
        "1080.250",
        "9007199254740993",
        "0.30000000000000004441",
        "123456789012345678901234567890.5",
        "1.7976931348623157",
        "-.000001",
        "5.",
        "+5",
        "1e3",
        " 7 ",
        "12,5",
        "1.2.3",
        "-",
        ".",
        "--1",
        "1-",
        "9999999999999999999999999999999999999999999999999999999999999999999999.0"};
    for (const char* text : texts) {
        const QString value = QString::fromLatin1(text);
        bool valid = false;
        const double expected = value.trimmed().toDouble(&valid);
        const platform::db::Field field(QStringLiteral("N"), value);
        if (!valid) {
            EXPECT_THROW(field.AsFloat(), platform::ConvertError) << text;
            continue;
        }
        const double read = field.AsFloat();
        EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << ": " << read;
    }
}

// A full disk: the journal keeps what fitted, and the failure is told once, in the system's own
// words (its language's, where the system has them), never Qt's "Unknown error" of a write the disk
// took in part.
TEST(JournalFile, FullDiskIsToldOnceInTheSystemsWords) {
    QTemporaryDir point;
    ASSERT_TRUE(point.isValid());
    // A file system of 16 KiB of its own; mounting one needs root.
    if (QProcess::execute(QStringLiteral("mount"),
                          {"-t", "tmpfs", "-o", "size=16k", "tmpfs", point.path()}) != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here (mount needs root)";
    const struct Unmount {
        QString path;
        ~Unmount() { QProcess::execute(QStringLiteral("umount"), {path}); }
    } unmount{point.path()};
    QString problem;
    auto journal = platform::db::JournalFile::Create(point.path(), QStringLiteral("j"), problem);
    ASSERT_NE(journal, nullptr) << problem.toStdString();
    QStringList reports;
    journal->OnWriteFailure([&reports](const QString& report) { reports.append(report); });
    for (int i = 0; i < 500; ++i)
        journal->Note(QStringLiteral("AVISO"), {QStringLiteral("linha %1 ").arg(i).repeated(10)});
    EXPECT_EQ(reports, QStringList{journal->fileName() + QStringLiteral(": ") +
                                   QString::fromLocal8Bit(std::strerror(ENOSPC))});
    EXPECT_GT(QFileInfo(journal->fileName()).size(), 8 * 1024);
}

// The temporary folder named is used only when it is one.
TEST(TemporaryFolder, AMissingOneIsNamedAndNoneIsMadeUp) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("arquivo"));
    QFile(file).open(QIODevice::WriteOnly);
    const QByteArray before = qgetenv("TMPDIR");
    struct Case {
        QString tmpdir;
        QString folder;
        QString problem;
    };
    const Case cases[] = {
        {folder.path(), QDir(folder.path()).canonicalPath(), {}},
        {folder.filePath("nao_existe"),
         {},
         "a pasta temporária " + folder.filePath("nao_existe") + " (TMPDIR) não existe"},
        {file, {}, "a pasta temporária " + file + " (TMPDIR) não é uma pasta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir.toStdString());
        qputenv("TMPDIR", c.tmpdir.toLocal8Bit());
        QString problem;
        EXPECT_EQ(platform::os::TemporaryFolder(problem), c.folder);
        EXPECT_EQ(problem, c.problem);
    }
    qputenv("TMPDIR", before);
}

// The lock watch writes its notes from a thread of its own while the run writes its statements:
// every line comes out whole, and a statement a note cut short is written whole once it ends.
TEST(JournalFile, LinesStayWholeWithNotesFromAnotherThread) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString problem;
    auto journal = platform::db::JournalFile::Create(folder.path(), QStringLiteral("j"), problem);
    ASSERT_NE(journal, nullptr) << problem.toStdString();
    constexpr int Statements = 5000;
    constexpr int Notes = 5000;
    std::latch start(2);
    std::thread run([&] {
        start.arrive_and_wait();
        for (int i = 0; i < Statements; ++i) {
            journal->SetStep(1 + i % 20, 1 + i % 3);
            journal->Sent(QStringLiteral("q"), QStringLiteral("update T set A = %1").arg(i));
            journal->Finished(i, 7);
            journal->Withheld(QStringLiteral("q"), QStringLiteral("commit %1").arg(i));
            journal->Read(QStringLiteral("q"), QStringLiteral("select %1").arg(i), i % 4);
        }
    });
    std::thread watch([&] {
        start.arrive_and_wait();
        for (int i = 0; i < Notes; ++i)
            journal->Note(QStringLiteral("AVISO"), {QStringLiteral("espera %1").arg(i)});
    });
    run.join();
    watch.join();
    QFile file(journal->fileName());
    journal.reset();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    ASSERT_TRUE(text.endsWith(u'\n'));
    text.chop(1);
    const QStringList lines = text.split(u'\n');

    // Each kind's lines without their time and kind, in the order written.
    QStringList statements, withheld, reads, notes;
    for (qsizetype at = 0; at < lines.size(); ++at) {
        const QStringList fields = lines[at].split(u'\t');
        const QString kind = fields.value(1);
        const QString rest = lines[at].section(u'\t', 2);
        ASSERT_TRUE(
            QDateTime::fromString(fields[0], QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid())
            << "line " << at << ": " << lines[at].toStdString();
        if (kind == QStringLiteral("SQL") && fields.size() == 6) {
            ASSERT_EQ(lines.value(at + 1).section(u'\t', 1, 1), QStringLiteral("AVISO"))
                << "line " << at << " was cut by no note";
        } else if (kind == QStringLiteral("SQL")) {
            statements.append(rest);
        } else if (kind == QStringLiteral("NAO_SIMULADO")) {
            withheld.append(rest);
        } else if (kind == QStringLiteral("LIDAS")) {
            reads.append(rest);
        } else if (kind == QStringLiteral("AVISO")) {
            notes.append(rest);
        } else {
            FAIL() << "line " << at << ": " << lines[at].toStdString();
        }
    }
    QStringList expectedStatements, expectedWithheld, expectedReads, expectedNotes;
    for (int i = 0; i < Statements; ++i) {
        const QString position =
            QStringLiteral("%1\t%2\tq\t").arg(1 + i % 20, 2, 10, QLatin1Char('0')).arg(1 + i % 3);
        expectedStatements.append(position + QStringLiteral("update T set A = %1\t%1\t7\t").arg(i));
        expectedWithheld.append(position + QStringLiteral("commit %1").arg(i));
        expectedReads.append(position + QStringLiteral("select %1\t%2").arg(i).arg(i % 4));
    }
    for (int i = 0; i < Notes; ++i)
        expectedNotes.append(QStringLiteral("espera %1").arg(i));
    // The first line that differs, for a short report.
    const auto mismatch = [](const QStringList& read, const QStringList& written) {
        for (qsizetype at = 0; at < std::min(read.size(), written.size()); ++at)
            if (read[at] != written[at])
                return QStringLiteral("#%1 reads \"%2\", written \"%3\"")
                    .arg(at)
                    .arg(read[at], written[at]);
        return read.size() == written.size()
                   ? QString()
                   : QStringLiteral("%1 lines for %2").arg(read.size()).arg(written.size());
    };
    EXPECT_EQ(mismatch(statements, expectedStatements), QString());
    EXPECT_EQ(mismatch(withheld, expectedWithheld), QString());
    EXPECT_EQ(mismatch(reads, expectedReads), QString());
    EXPECT_EQ(mismatch(notes, expectedNotes), QString());
}

// Qt ends the process when the window system it is told to use, or the one it finds, cannot be
// reached: the program asks first.
TEST(WindowSystem, AvailableOnlyWhereQtCanReachOne) {
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        bool available;
    };
    for (const Case& c : {
             Case{"", "", "", false},
             Case{"", ":0", "", true},
             Case{"", "", "wayland-0", true},
             Case{"xcb", "", "wayland-0", false},
             Case{"xcb", ":99", "", true},
             Case{"xcb:nograb", "", "", false},
             Case{"wayland", ":0", "", false},
             Case{"wayland-egl", "", "wayland-1", true},
             Case{"offscreen", "", "", true},
             Case{"minimal", "", "", true},
             Case{"vnc:size=800x600", "", "", true},
             Case{"wayland;xcb", ":0", "", true},
             Case{"wayland;xcb", "", "", false},
         }) {
        SCOPED_TRACE(std::string(c.platform) + " DISPLAY=" + c.display +
                     " WAYLAND_DISPLAY=" + c.wayland);
        EXPECT_EQ(platform::ui::WindowSystemAvailable(QString::fromLatin1(c.platform),
                                                      QString::fromLatin1(c.display),
                                                      QString::fromLatin1(c.wayland)),
                  c.available);
    }
}

// The logged-users window keeps one system command alone: the close, exactly, with a position that
// is not zero. The window menu from the keyboard (SC_KEYMENU), moving, sizing and minimizing go.
TEST(SystemCommands, OnlyACloseWithAPositionIsKept) {
    struct Case {
        unsigned long long command;
        long long position;
        bool kept;
    };
    for (const Case& c : {
             Case{0xF060, 0x00C80190, true}, // SC_CLOSE, the title bar's button clicked
             Case{0xF060, -1, true},         // SC_CLOSE, by a system accelerator
             Case{0xF060, 0, false},         // SC_CLOSE, by a mnemonic of the window menu
             Case{0xF061, 0x00C80190, false}, Case{0xF010, 0x00C80190, false}, // SC_MOVE
             Case{0xF012, 0x00C80190, false}, // SC_MOVE, the title bar dragged
             Case{0xF100, 0x20, false},       // SC_KEYMENU, Alt+Space
             Case{0xF100, 0, false},          // SC_KEYMENU, Alt alone
             Case{0xF090, 0x00C80190, false}, // SC_MOUSEMENU
             Case{0xF000, 0x00C80190, false}, // SC_SIZE
             Case{0xF020, 0x00C80190, false}, // SC_MINIMIZE
             Case{0xF030, 0x00C80190, false}, // SC_MAXIMIZE
             Case{0xF120, 0x00C80190, false}, // SC_RESTORE
         }) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(platform::ui::KeepsSystemCommand(c.command, c.position), c.kept);
    }
}
