// Runs in a real X server (Xvfb): reads the captions back from the server as a window manager
// would, where Qt may add to what windowTitle() says.
#include "base/Data_Module.h"
#include "logged_users/Usu_Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/WidgetDialogs.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/ModalAnswer.h"
#include "update/Mnt.h"

#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using platform::dialogs::Button;
using platform::dialogs::DialogKind;

namespace {

// One property of a window as xprop prints it: NAME = "text".
QString property(const QWidget& window, const char* name) {
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()),
                                          QStringLiteral("-notype"), QString::fromLatin1(name)});
    if (!xprop.waitForFinished(5000))
        return QStringLiteral("<xprop did not answer>");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype first = out.indexOf(u'"');
    if (first < 0 || !out.endsWith(u'"'))
        return QStringLiteral("<unreadable: %1>").arg(out);
    return out.mid(first + 1, out.size() - first - 2)
        .replace(QLatin1String("\\\""), QLatin1String("\""))
        .replace(QLatin1String("\\\\"), QLatin1String("\\"));
}

void expectCaption(const QWidget& window, const QString& caption) {
    EXPECT_EQ(property(window, "_NET_WM_NAME"), caption);
    EXPECT_EQ(property(window, "WM_NAME"), caption);
}

class CaptionsOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        platform::ui::SetTitle(QStringLiteral("Vindara - Atualização da Base de Dados"));
        previous = platform::dialogs::SetPresenter(&dialogs);
    }
    void TearDown() override { platform::dialogs::SetPresenter(previous); }

    platform::ui::WidgetDialogs dialogs;
    platform::dialogs::DialogPresenter* previous = nullptr;
};

} // namespace

TEST_F(CaptionsOnX11, WindowsShowTheirOwnCaptionAlone) {
    ErpDatabase db;
    db.load(QStringLiteral("insert into USU_LOG (PID, USU, CPU, TRS, LGN) values (4312, "
                           "'EXPEDICAO', 'BALANCA01', 1, '12/12/2026 07:45:10')"));
    Tfrm_Mnt update(db.dados, Plano_Distribuido());
    update.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&update));
    expectCaption(update, QStringLiteral("Atualiza a Base de Dados"));

    Tfrm_Usu_Log users(db.dados, [](qint64) {});
    users.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&users));
    expectCaption(users, QStringLiteral("003 - Usuários Logados"));
}

TEST_F(CaptionsOnX11, DialogsOfEveryKindShowTheirOwnCaptionAlone) {
    struct Case {
        DialogKind kind;
        const char* caption;
    };
    for (const Case& c :
         {Case{DialogKind::Information, "Informação"}, Case{DialogKind::Confirmation, "Confirmar"},
          Case{DialogKind::Error, "Erro"}, Case{DialogKind::Warning, "Atenção"}}) {
        WhenModalOpens([&](QWidget& dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            expectCaption(dialog, QString::fromUtf8(c.caption));
            dialog.close();
        });
        dialogs.MessageDlg({QStringLiteral("Texto"), c.kind, {Button::OK}, Button::OK});
    }
    WhenModalOpens([](QWidget& dialog) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        expectCaption(dialog, QStringLiteral("Vindara - Atualização da Base de Dados"));
        dialog.close();
    });
    dialogs.ShowMessage(QStringLiteral("Só é permitida a execução deste programa no SERVIDOR"));
}
