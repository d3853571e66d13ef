// Runs in a real X server (Xvfb): reads the captions back from the server as a window manager
// would, where Qt may add to what windowTitle() says.
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "logged_users/Usu_Log.h"
#include "platform/Formats.h"
#include "platform/ui/Application.h"
#include "platform/ui/WidgetDialogs.h"
#include "shared/Mensagem.h"
#include "shared/Vindara.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/ModalAnswer.h"
#include "update/Mnt.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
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

// A caption fits its label when the room it needs, in the font the label really has, lies within
// the label: a centred caption too wide is cut on both sides.
::testing::AssertionResult Fits(const QLabel& label) {
    const QRect room = label.contentsRect().marginsRemoved(
        QMargins(label.margin(), label.margin(), label.margin(), label.margin()));
    const QRect needed =
        label.wordWrap()
            ? QRect(room.topLeft(), QSize(room.width(), label.heightForWidth(label.width())))
            : label.fontMetrics().boundingRect(room, static_cast<int>(label.alignment()),
                                               label.text());
    if (room.contains(needed))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << '"' << label.text().toStdString() << "\" needs " << needed.width() << "x"
           << needed.height() << " in " << label.objectName().toStdString() << "'s " << room.width()
           << "x" << room.height() << " (" << QFontInfo(label.font()).family().toStdString() << ")";
}

::testing::AssertionResult Fits(const QAbstractButton& button) {
    if (button.sizeHint().width() <= button.width())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << '"' << button.text().toStdString() << "\" needs "
                                         << button.sizeHint().width() << " in " << button.width();
}

// Every caption of a label, each in turn, fits it. One too wide at the size asked for is shown
// smaller, but by two pixels at most: the window must still read as it was drawn.
void expectFits(platform::ui::Label& label, int pixels, const QStringList& captions) {
    for (const QString& caption : captions) {
        label.SetCaption(caption);
        label.repaint();
        EXPECT_TRUE(Fits(label));
        EXPECT_GE(QFontInfo(label.font()).pixelSize(), pixels - 2) << caption.toStdString();
    }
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

// The update window asks for Arial and lays its labels out at fixed places in 354 pixels: the font
// it gets must be Arial or one as wide, and every caption the window can show must fit its label.
TEST_F(CaptionsOnX11, EveryCaptionOfTheUpdateWindowFitsItsLabel) {
    Tdm dados;
    Tfrm_Mnt update(dados, Plano_Atualizacao{});
    update.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&update));
    const QStringList asWideAsArial{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                                    QStringLiteral("Arimo")};
    for (const QWidget* widget : std::initializer_list<const QWidget*>{
             update.lbl_Emp, update.lbl_Avi, update.lbl_Atu, update.gg_Par})
        EXPECT_TRUE(asWideAsArial.contains(QFontInfo(widget->font()).family()))
            << QFontInfo(widget->font()).family().toStdString();

    const auto everyLabelFits = [&update] {
        update.repaint();
        for (const QLabel* label : update.findChildren<QLabel*>())
            EXPECT_TRUE(Fits(*label));
        for (const QAbstractButton* button : update.findChildren<QAbstractButton*>())
            EXPECT_TRUE(Fits(*button));
        EXPECT_LE(update.grpbx_Ver->minimumSizeHint().width(), update.grpbx_Ver->width());
    };
    everyLabelFits(); // as created
    update.FormActivate();
    everyLabelFits();
    Maq_Sup = true;
    update.FormActivate();
    Maq_Sup = false;
    everyLabelFits();

    QStringList companies;
    for (const Linha_Vindara& linha : Tabela_Vindara())
        companies << QLocale().toUpper(QString::fromUtf16(linha.texto));
    expectFits(*update.lbl_Emp, 21, companies);
    expectFits(*update.lbl_Avi, 19,
               Atualizacao::Avisos() << platform::FormatThousands(999999) + QStringLiteral(" de ") +
                                            platform::FormatThousands(999999));
    QStringList steps;
    for (int step = 1; step <= Plano_Atualizacao::Numero_Etapas; ++step)
        steps << Atualizacao::Legenda_Etapa(step);
    expectFits(*update.lbl_Atu, 16, steps);
    const QFontMetrics percent(update.gg_Par->font());
    EXPECT_LE(percent.horizontalAdvance(QStringLiteral("100%")), update.gg_Par->width() - 2);
}

// Its column titles fit their columns, and each button's picture and caption fit the button.
TEST_F(CaptionsOnX11, EveryCaptionOfTheLoggedUsersWindowFitsItsPlace) {
    ErpDatabase db;
    Tfrm_Usu_Log users(db.dados, [](qint64) {});
    users.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&users));
    const QHeaderView& titles = *users.dbgrd->horizontalHeader();
    for (int column = 0; column < titles.count(); ++column)
        EXPECT_LE(titles.sectionSizeHint(column), titles.sectionSize(column))
            << users.dtsrc_Dis->Columns().at(column).title.toStdString();
    for (const platform::ui::SpeedButton* button :
         {users.spdbtn_Atualizar, users.spdbtn_Desconectar})
        EXPECT_LE(button->iconSize().width() + button->Spacing() +
                      button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&')),
                  button->width())
            << button->text().toStdString();
}

// A dialog is as large as its text needs, up to the screen: each numbered message the program
// shows, with a long extra text, shows whole.
TEST_F(CaptionsOnX11, EveryDialogShowsItsWholeText) {
    const QString extra =
        QStringLiteral("\r\n") + Atualizacao::Legenda_Etapa(7) +
        QStringLiteral("\r\n\r\ni = 40\r\n\r\n") +
        QStringLiteral("ERROR:  column \"PSO_EMB\" of relation \"PDT\" already exists\n(42701)") +
        QStringLiteral("\r\n\r\n") + Atualizacao::Avisos().at(2);
    for (std::uint16_t number : {239, 240, 242, 253, 261, 265}) {
        SCOPED_TRACE(number);
        bool checked = false;
        WhenModalOpens([&](QWidget& dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                if (!label->text().isEmpty()) {
                    EXPECT_TRUE(Fits(*label));
                }
            for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
                EXPECT_TRUE(Fits(*button));
            EXPECT_TRUE(dialog.screen()->availableGeometry().contains(dialog.frameGeometry()));
            checked = true;
            dialog.close();
        });
        Mensagem(number, extra);
        EXPECT_TRUE(checked);
    }
}
