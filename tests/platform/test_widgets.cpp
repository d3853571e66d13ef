#include "platform/db/Busy.h"
#include "platform/ui/Application.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Gauge.h"
#include "platform/ui/PaintThrottle.h"
#include "platform/ui/WidgetDialogs.h"
#include "shared/Mensagem.h"
#include "tests/support/ModalAnswer.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using platform::dialogs::Button;

namespace {

struct SeenDialog {
    QString caption;
    QString text;
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Installs the widget dialogs, reads the next one and presses the named button.
class WidgetDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { previous = platform::dialogs::SetPresenter(&dialogs); }
    void TearDown() override { platform::dialogs::SetPresenter(previous); }

    void pressWhenOpen(Button button) {
        WhenModalOpens([this, button](QWidget& dialog) {
            auto& box = static_cast<QMessageBox&>(dialog);
            seen.caption = box.windowTitle();
            seen.text = box.text();
            seen.icon = box.icon();
            for (QAbstractButton* b : box.buttons())
                seen.buttons.append(b->text());
            if (box.defaultButton())
                seen.defaultButton = box.defaultButton()->text();
            box.findChild<QPushButton*>(platform::ui::ButtonObjectName(button))->click();
        });
    }

    platform::ui::WidgetDialogs dialogs;
    platform::dialogs::DialogPresenter* previous = nullptr;
    SeenDialog seen;
};

} // namespace

TEST_F(WidgetDialogsTest, CatalogueRowsShowInPortuguese) {
    for (std::uint16_t number : {239, 253, 261, 265}) {
        seen = {};
        pressWhenOpen(Button::OK);
        EXPECT_EQ(Mensagem(number, QStringLiteral("\r\nX")), 1) << number;
        EXPECT_EQ(seen.caption, QStringLiteral("Informação"));
        EXPECT_EQ(seen.icon, QMessageBox::Information);
        EXPECT_EQ(seen.buttons, QStringList{"OK"});
        EXPECT_EQ(seen.defaultButton, QStringLiteral("OK"));
        EXPECT_TRUE(seen.text.endsWith(QStringLiteral("\nX"))); // CR LF shown as a line break
    }
    EXPECT_EQ(seen.text, QStringLiteral("Não foi possível realizar esta operação!\n\nX"));
}

TEST_F(WidgetDialogsTest, ConfirmationAnswersSimOrNao) {
    for (const auto& [pressed, code] : {std::pair{Button::Yes, 6}, std::pair{Button::No, 7}}) {
        seen = {};
        pressWhenOpen(pressed);
        const int result = dialogs.MessageDlg({QStringLiteral("Excluir?"),
                                               platform::dialogs::DialogKind::Confirmation,
                                               {Button::Yes, Button::No},
                                               Button::No});
        EXPECT_EQ(result, code);
        EXPECT_EQ(seen.caption, QStringLiteral("Confirmar"));
        EXPECT_EQ(seen.buttons, (QStringList{"&Sim", "&Não"}));
        EXPECT_EQ(seen.defaultButton, QStringLiteral("&Não"));
    }
}

TEST_F(WidgetDialogsTest, PlainMessageBoxCarriesTheApplicationTitle) {
    platform::ui::SetTitle(QStringLiteral("Vindara - Atualização da Base de Dados"));
    pressWhenOpen(Button::OK);
    dialogs.ShowMessage(QStringLiteral("Só é permitida a execução deste programa no SERVIDOR"));
    EXPECT_EQ(seen.text, QStringLiteral("Só é permitida a execução deste programa no SERVIDOR"));
    EXPECT_EQ(seen.buttons, QStringList{"OK"});
    EXPECT_EQ(seen.caption, QStringLiteral("Vindara - Atualização da Base de Dados"));
}

TEST_F(WidgetDialogsTest, EscAndTheTitleBarCloseAnswerNao) {
    for (const bool titleBar : {false, true}) {
        WhenModalOpens([titleBar](QWidget& dialog) {
            if (titleBar)
                dialog.windowHandle()->close(); // as the window manager's close button does
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        EXPECT_EQ(dialogs.MessageDlg({QStringLiteral("Excluir?"),
                                      platform::dialogs::DialogKind::Confirmation,
                                      {Button::Yes, Button::No},
                                      Button::Yes}),
                  7)
            << (titleBar ? "title bar" : "Esc");
    }
}

TEST(GaugeWidget, PaintsTheShareDone) {
    platform::ui::Gauge gauge;
    gauge.resize(70, 70);
    gauge.SetMaxValue(22);
    gauge.show();
    const auto filledAt = [&](QPoint point) {
        return gauge.grab().toImage().pixelColor(point).lightness() < 60;
    };
    EXPECT_FALSE(filledAt({50, 20}));
    gauge.SetProgress(11); // half: the right side is filled, the left is not
    EXPECT_TRUE(filledAt({55, 50}));
    EXPECT_FALSE(filledAt({15, 50}));
    gauge.SetProgress(22);
    EXPECT_TRUE(filledAt({15, 50}));
}

// Statements in quick succession keep one wait cursor up; it goes once they have paused.
TEST(BusyCursor, WaitCursorWhileStatementsRun) {
    platform::ui::InstallBusyCursor();
    QElapsedTimer pause;
    for (int statement = 0; statement < 3; ++statement) {
        {
            const platform::db::BusyScope busy;
            ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        pause.start();
        QCoreApplication::processEvents();
    }
    ASSERT_LT(pause.elapsed(), platform::ui::BusyCursorLingerMs); // else the test proves nothing
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    QTest::qWait(3 * platform::ui::BusyCursorLingerMs);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // one override, taken down once
    platform::db::SetBusyHook({});
}

// The lock watch runs its statements on a thread of its own: they must not reach the cursor, whose
// timer and state belong to the window's thread.
TEST(BusyCursor, StatementsOnAnotherThreadLeaveTheCursorAlone) {
    static std::mutex mutex;
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            if (type != QtDebugMsg && type != QtInfoMsg) {
                const std::lock_guard lock(mutex);
                warnings.append(message);
            }
        });
    platform::ui::InstallBusyCursor();
    std::atomic<bool> done = false;
    std::thread watch([&done] {
        for (int statement = 0; statement < 50; ++statement) {
            const platform::db::BusyScope busy;
        }
        done = true;
    });
    while (!done)
        QCoreApplication::processEvents();
    watch.join();
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    const bool cursorShown = QGuiApplication::overrideCursor() != nullptr;
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    platform::db::SetBusyHook({});
    EXPECT_FALSE(cursorShown);
    EXPECT_EQ(warnings, QStringList());
}

namespace {

// A window that notes the value it showed at each paint.
class Counter : public QWidget {
public:
    int value = 0;
    QVector<int> painted;

protected:
    void paintEvent(QPaintEvent*) override { painted.append(value); }
};

} // namespace

// Many changes within the interval reach the screen once, and the last of them is what is painted.
TEST(PaintThrottle, HoldsRepaintsBackAndAlwaysPaintsTheLastState) {
    Counter window;
    window.resize(50, 50);
    constexpr int Interval = 300;
    platform::ui::PaintThrottle throttle(window, Interval);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(Interval); // the first paint is done and its interval over
    throttle.SetActive(true);
    window.painted.clear();
    QElapsedTimer changes;
    changes.start();
    for (window.value = 1; window.value <= 100; ++window.value) {
        window.repaint(); // as a gauge once did, and update() alike
        window.update();
        QCoreApplication::processEvents();
    }
    --window.value;
    ASSERT_LT(changes.elapsed(), Interval); // else the test proves nothing
    EXPECT_EQ(window.painted.size(), 1); // the first change, then nothing until the interval ends
    QTest::qWait(2 * Interval);
    EXPECT_EQ(window.painted.size(), 2);
    EXPECT_EQ(window.painted.last(), 100);
}

// Work that blocks may follow the end of a throttled stretch: what was held back is painted as the
// throttle is turned off, not at the next turn of the event loop.
TEST(PaintThrottle, TurnedOffPaintsWhatWasHeldBackAtOnce) {
    Counter window;
    window.resize(50, 50);
    platform::ui::PaintThrottle throttle(window, 60000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    throttle.SetActive(true);
    window.painted.clear();
    for (window.value = 1; window.value <= 3; ++window.value) {
        window.update();
        QCoreApplication::processEvents();
    }
    --window.value;
    ASSERT_FALSE(window.painted.contains(3)); // held back for a minute
    throttle.SetActive(false);
    ASSERT_FALSE(window.painted.isEmpty());
    EXPECT_EQ(window.painted.last(), 3);
}
