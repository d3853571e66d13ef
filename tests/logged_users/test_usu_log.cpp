/*
 * Tests Tfrm_Usu_Log, the window listing USU_LOG logins, against a test database whose journal
 * records each statement. create builds the window from db.dados with a callback that only records
 * in ended the PIDs the window asks to end. Building the window runs the select and sets the
 * global Tem_Usu_Log, and shown additionally displays the window and waits until it is active. The
 * tests cover layout, row order, disconnecting (a delete by PID and CPU followed by a fresh
 * select, closing the window once the list is empty), keys, the title-bar close, and failures
 * reported through ScriptedDialogs.
 */
#include "logged_users/Usu_Log.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/ModalAnswer.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLocale>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <vector>

using platform::db::JournalEntry;

namespace {

// This is the exact text the window's query must journal; journal entries are compared with it
// verbatim.
const QString Select = QStringLiteral("select * from USU_LOG order by TRS desc, CPU, LGN");

// pid and cpu are pasted into the SQL unquoted, so callers pass SQL literals. For example, cpu
// "'D''AVILA'" stores D'AVILA, cpu "null" stores NULL, and pid "'1 or 1=1'" stores that text once
// PID is a varchar. lgn is quoted here and is written day first.
QString login(const QString& pid, const QString& cpu, int trs, const QString& lgn) {
    return QStringLiteral("insert into USU_LOG (PID, USU, CPU, TRS, LGN) values (%1, 'OPERADOR', "
                          "%2, %3, '%4');")
        .arg(pid, cpu)
        .arg(trs)
        .arg(lgn);
}

class LoggedUsersWindow : public ::testing::Test {
protected:
    // Tem_Usu_Log is reset to false because tests assert that building the window sets it. The
    // Brazilian locale makes the LOGON column's formatting predictable; TearDown puts the system
    // locale back.
    void SetUp() override {
        Tem_Usu_Log = false;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Empties the table before inserting the given rows, then clears the journal so only
    // statements the window runs are seen.
    void logins(const QString& rows) {
        db.load(QStringLiteral("delete from USU_LOG;") + rows);
        db.journal.clear();
    }

    // Builds the window without showing it.
    std::unique_ptr<Tfrm_Usu_Log> create() {
        return std::make_unique<Tfrm_Usu_Log>(db.dados,
                                              [this](qint64 pid) { ended.push_back(pid); });
    }

    // The window must be active so key clicks reach its focus widget. The journal is cleared
    // afterwards, so the select run at construction is not counted against a key or a click.
    std::unique_ptr<Tfrm_Usu_Log> shown() {
        auto window = create();
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        db.journal.clear();
        return window;
    }

    static QStringList column(const Tfrm_Usu_Log& window, int column) {
        QStringList texts;
        for (int row = 0; row < window.dtsrc_Dis->rowCount(); ++row)
            texts.append(window.dtsrc_Dis->index(row, column).data().toString());
        return texts;
    }

    // Makes the row whose PID matches current, which is the row a disconnect acts on. If the PID
    // is absent, a failure is recorded and the current row stays as it was.
    static void select(Tfrm_Usu_Log& window, const QString& pid) {
        const int row = static_cast<int>(column(window, 0).indexOf(pid));
        ASSERT_GE(row, 0) << pid.toStdString();
        window.dbgrd->setCurrentIndex(window.dtsrc_Dis->index(row, 2));
    }

    ErpDatabase db;
    ScriptedDialogs dialogs;
    std::vector<qint64> ended; // std::vector: Qt's == on two empty lists trips the sanitizer
};

} // namespace

TEST_F(LoggedUsersWindow, ShowsItsComponentsAsDesigned) {
    logins(login("4312", "'BALANCA01'", 1, "12/12/2026 07:45:10"));
    auto window = shown();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("003 - Usuários Logados"));
    EXPECT_EQ(window->size(), QSize(489, 377));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(window->font().pixelSize(), 11);

    EXPECT_EQ(window->pnl_Sair->height(), 60);
    EXPECT_EQ(window->pnl_Sair->geometry().bottom(), 376);
    EXPECT_EQ(window->pnl_Dad->geometry(), QRect(0, 0, 489, 317));
    EXPECT_TRUE(window->pnl_Dad->isAncestorOf(window->dbgrd));
    EXPECT_EQ(window->dbgrd->width(), 489 - 2 * 3); // two bevels and a border of 1 each side

    struct Button {
        platform::ui::SpeedButton* button;
        const char* caption;
        const char* tip;
    };
    for (const auto& [button, caption, tip] :
         {Button{window->spdbtn_Desconectar, "&Desconectar", "<F8> - Desconectar"},
          Button{window->spdbtn_Atualizar, "&Atualizar", "<F5> - Atualizar"}}) {
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(tip));
        EXPECT_TRUE(button->autoRaise());
        EXPECT_EQ(button->Spacing(), 20);
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(button->height(), 50);
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
    }
    // The Desconectar button is exactly 192 wide, while Atualizar is wider and sits to its left.
    EXPECT_EQ(window->spdbtn_Desconectar->width(), 192);
    EXPECT_GT(window->spdbtn_Atualizar->width(), 192);
    EXPECT_LT(window->spdbtn_Atualizar->x(), window->spdbtn_Desconectar->x());

    const QStringList titles{"PID", "USUÁRIO", "COMPUTADOR", "TRS", "LOGON"};
    const QList<int> widths{45, 110, 150, 30, 110};
    ASSERT_EQ(window->dtsrc_Dis->columnCount(), 5);
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(window->dtsrc_Dis->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                  titles[c]);
        EXPECT_EQ(window->dbgrd->columnWidth(c), widths[c]);
        EXPECT_EQ(window->dtsrc_Dis->index(0, c).data(Qt::TextAlignmentRole).toInt(),
                  int(Qt::AlignCenter));
    }
    const QHeaderView* header = window->dbgrd->horizontalHeader();
    EXPECT_TRUE(header->font().bold());
    EXPECT_TRUE(header->font().underline());
    EXPECT_EQ(header->defaultAlignment(), Qt::AlignCenter);
    // The row indicator: a dark mark beside the current row.
    QHeaderView* indicator = window->dbgrd->verticalHeader();
    ASSERT_TRUE(indicator->isVisible());
    const QImage picture = indicator->viewport()->grab().toImage();
    // Scans the horizontal line through the middle of a row's header section for any pixel with
    // lightness below 60, the dark mark of the current row.
    const auto marked = [&](int row) {
        const int middle =
            indicator->sectionViewportPosition(row) + indicator->sectionSize(row) / 2;
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, middle).lightness() < 60)
                return true;
        return false;
    };
    EXPECT_TRUE(marked(0));
    EXPECT_EQ(window->dbgrd->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(window->dbgrd->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(window->dbgrd->hasFocus());
}

TEST_F(LoggedUsersWindow, ListsByTrsDescendingThenComputerThenLogon) {
    // Expected order: TRS 7 (PID 4), then TRS 3 (PID 5), then the three with TRS 1 by computer.
    // The two PC-01 rows are ordered by logon, 07:30 (PID 3) before 08:00 (PID 2), and PC-02 (PID
    // 1) comes last.
    logins(login("1", "'PC-02'", 1, "12/12/2026 07:45:10") +
           login("2", "'PC-01'", 1, "12/12/2026 08:00:00") +
           login("3", "'PC-01'", 1, "12/12/2026 07:30:00") +
           login("4", "'PC-09'", 7, "01/12/2026 23:05:07") +
           login("5", "'PC-00'", 3, "12/12/2026 07:45:10"));
    auto window = create();
    // Building the window alone runs the select and sets Tem_Usu_Log without showing anything.
    EXPECT_TRUE(Tem_Usu_Log);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(db.journal.entries(), (QVector<JournalEntry>{{"fdqry_Usu_Log", Select}}));
    EXPECT_EQ(column(*window, 0), (QStringList{"4", "5", "3", "2", "1"}));
    EXPECT_EQ(column(*window, 2), (QStringList{"PC-09", "PC-00", "PC-01", "PC-01", "PC-02"}));
    EXPECT_EQ(column(*window, 3), (QStringList{"7", "3", "1", "1", "1"}));
    // The machine's regional format (Brazilian here), seconds included, not the program's
    // "dd/mm/yy".
    EXPECT_EQ(column(*window, 4).first(), QStringLiteral("01/12/2026 23:05:07"));
    EXPECT_EQ(window->dbgrd->CurrentRow(), 0);
}

TEST_F(LoggedUsersWindow, EmptyListIsNeverShown) {
    // With no rows, Tem_Usu_Log stays false and the window is never displayed.
    logins({});
    auto window = create();
    EXPECT_FALSE(Tem_Usu_Log);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->dtsrc_Dis->rowCount(), 0);
}

TEST_F(LoggedUsersWindow, DisconnectingEndsTheProcessDeletesTheLoginAndClosesWhenNoneIsLeft) {
    logins(login("1234", "'PC-01'", 2, "12/12/2026 07:45:10") +
           login("77", "'D''AVILA'", 1, "12/12/2026 07:50:00"));
    auto window = create();
    // The callback runs once exec has opened the window modally. The first click disconnects 1234:
    // it is recorded in ended, deleted by PID and CPU, then listed again, leaving only 77. The
    // second click acts on that remaining row; the quote in D'AVILA is doubled in the delete, and
    // the empty list closes the window.
    WhenModalOpens([&](QWidget& modal) {
        ASSERT_EQ(&modal, window.get());
        db.journal.clear();
        select(*window, QStringLiteral("1234"));
        window->spdbtn_Desconectar->click();
        EXPECT_EQ(ended, std::vector<qint64>{1234});
        EXPECT_EQ(db.journal.entries(),
                  (QVector<JournalEntry>{
                      {"fdqry_Atualiza", "delete from USU_LOG where PID = 1234 and CPU = 'PC-01'"},
                      {"fdqry_Usu_Log", Select}}));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(column(*window, 0), QStringList{"77"});

        db.journal.clear();
        window->spdbtn_Desconectar->click();
        EXPECT_EQ(db.journal.statements(),
                  (QStringList{"delete from USU_LOG where PID = 77 and CPU = 'D''AVILA'", Select}));
    });
    EXPECT_EQ(window->exec(), QDialog::Rejected);
    EXPECT_EQ(ended, (std::vector<qint64>{1234, 77}));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(Tem_Usu_Log);
    // Closing because the list ran empty leaves Fechou_Tela false, unlike Escape or the title-bar
    // close.
    EXPECT_FALSE(window->Fechou_Tela);
    EXPECT_EQ(db.schema.scalar(QStringLiteral("select count(*) from usu_log")),
              QStringLiteral("0"));
}

// PID 0 or -1 would signal whole process groups: a PID that is not a positive number ends nothing,
// and its login is deleted all the same; a null matches as null.
TEST_F(LoggedUsersWindow, LoginsWithoutAProcessNumberAreDeletedWithoutEndingAnything) {
    // Clicks once for each expected delete. Each click must journal that delete followed by the
    // select, and after the last click the window must be hidden.
    const auto disconnectAll = [&](const QStringList& expected) {
        auto window = shown();
        for (const QString& statement : expected) {
            db.journal.clear();
            window->spdbtn_Desconectar->click();
            EXPECT_EQ(db.journal.statements(), (QStringList{statement, Select}));
        }
        EXPECT_FALSE(window->isVisible());
    };
    // By TRS descending, the deletes come in the order PID 0, -3, then 8. Only 8 is passed to the
    // callback, and the null CPU is matched with "is null".
    logins(login("0", "'PC-01'", 3, "12/12/2026 07:00:00") +
           login("-3", "'PC-02'", 2, "12/12/2026 07:00:00") +
           login("8", "null", 1, "12/12/2026 07:00:00"));
    disconnectAll({"delete from USU_LOG where PID = 0 and CPU = 'PC-01'",
                   "delete from USU_LOG where PID = -3 and CPU = 'PC-02'",
                   "delete from USU_LOG where PID = 8 and CPU is null"});

    // A table whose PID is no number at all: its texts are quoted, never pasted into the SQL.
    db.schema.exec(QStringLiteral("alter table usu_log alter pid drop not null;"
                                  "alter table usu_log alter pid type varchar(20)"));
    // Once PID is text, a null PID is matched with "is null" and text is sent quoted.
    logins(login("null", "'PC-03'", 2, "12/12/2026 07:00:00") +
           login("'1 or 1=1'", "'PC-04'", 1, "12/12/2026 07:00:00"));
    disconnectAll({"delete from USU_LOG where PID is null and CPU = 'PC-03'",
                   "delete from USU_LOG where PID = '1 or 1=1' and CPU = 'PC-04'"});
    // Neither round shows a dialog, and across both rounds only PID 8 was ended.
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(ended, std::vector<qint64>{8});
}

// Each case runs on a fresh window with 1234 (TRS 2) listed first and current. F5 reselects once.
// F8 and Alt+D end 1234 and reselect. Escape and Alt+F4 close the window and set Fechou_Tela
// without a select. Alt+Shift+F4 does nothing.
TEST_F(LoggedUsersWindow, Keys) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
        int selects;
        bool disconnects;
    };
    for (const Case& c : {Case{Qt::Key_F5, Qt::NoModifier, false, 1, false},
                          Case{Qt::Key_F8, Qt::NoModifier, false, 1, true},
                          Case{Qt::Key_D, Qt::AltModifier, false, 1, true},
                          Case{Qt::Key_Escape, Qt::NoModifier, true, 0, false},
                          Case{Qt::Key_F4, Qt::AltModifier, true, 0, false},
                          Case{Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier, false, 0, false}}) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        logins(login("1234", "'PC-01'", 2, "12/12/2026 07:45:10") +
               login("77", "'PC-02'", 1, "12/12/2026 07:50:00"));
        // ended is a fixture member, so it is cleared each round to hold only that case's calls.
        ended.clear();
        auto window = shown();
        QTest::keyClick(window->focusWidget(), c.key, c.modifiers);
        // A mnemonic clicks as a person would, after a short press.
        QTest::qWait(c.key == Qt::Key_D ? 300 : 0);
        EXPECT_EQ(!window->isVisible(), c.closes);
        EXPECT_EQ(window->Fechou_Tela, c.closes);
        EXPECT_EQ(db.journal.statements().count(Select), c.selects);
        EXPECT_EQ(ended, c.disconnects ? std::vector<qint64>{1234} : std::vector<qint64>{});
    }
    logins(login("1", "'PC-01'", 1, "12/12/2026 07:45:10"));
    auto window = create();
    // Every code from 112 through 123, sent with Alt and Shift, comes back from FormKeyDown as 12.
    // The 'A' sent with no shift state below is returned unchanged.
    for (std::uint16_t code = 112; code <= 123; ++code) {
        std::uint16_t key = code;
        window->FormKeyDown(key, platform::ui::Shift::Alt | platform::ui::Shift::Shift);
        EXPECT_EQ(key, 12) << code;
    }
    std::uint16_t other = 'A';
    window->FormKeyDown(other, 0);
    EXPECT_EQ(other, 'A');
}

TEST_F(LoggedUsersWindow, TitleBarCloseClosesAndNothingElseSticks) {
    logins(login("1234", "'PC-01'", 2, "12/12/2026 07:45:10"));
    auto window = shown();
    // A minimized window must return to its normal state within two seconds, stay visible, and
    // leave Fechou_Tela false.
    window->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowState() == Qt::WindowNoState; }, 2000));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->Fechou_Tela);
    // What the window manager does for the close button.
    window->windowHandle()->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->Fechou_Tela);
}

TEST_F(LoggedUsersWindow, FailuresWhileShownAreReportedAndTheWindowStays) {
    logins(login("1234", "'PC-01'", 2, "12/12/2026 07:45:10"));
    auto window = shown();
    // With the table renamed, every later statement on USU_LOG fails, while the grid still holds
    // the row loaded at show.
    db.schema.exec(QStringLiteral("alter table usu_log rename to usu_log_antiga"));

    window->spdbtn_Desconectar->click(); // the process is ended, the delete fails
    EXPECT_EQ(ended, std::vector<qint64>{1234});
    EXPECT_EQ(db.journal.statements(),
              QStringList{"delete from USU_LOG where PID = 1234 and CPU = 'PC-01'"});
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.kind, platform::dialogs::DialogKind::Error);
    EXPECT_TRUE(dialogs.shown[0].request.text.contains(QStringLiteral("usu_log")));
    EXPECT_TRUE(window->isVisible());

    // The failed refresh shows a second error, keeps the window open and empties the grid. With no
    // row left, a disconnect click then shows nothing more.
    QTest::keyClick(window->focusWidget(), Qt::Key_F5);
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_EQ(dialogs.shown[1].request.kind, platform::dialogs::DialogKind::Error);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->dtsrc_Dis->rowCount(), 0);
    window->spdbtn_Desconectar->click(); // no row: nothing to do
    EXPECT_EQ(dialogs.shown.size(), 2);
}
