/*
 * Drives the update window Tfrm_Mnt through real key presses and clicks. The cases cover its
 * design-time layout, which keys close or run it, the blinking backup reminder, and how a run
 * ends: on success, on an out-of-sequence version, on a refused version write and on a failing
 * backup script. The UpdateWindow fixture resets the start-up and update globals, sets the company
 * and current version 15, and open() shows and activates each window. ScriptedDialogs captures
 * dialogs, and ran() recognises a run by its last dialog being the success text.
 */
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "platform/os/Process.h"
#include "platform/os/System.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TemporaryDrives.h"
#include "update/Identidade.h"
#include "update/Mnt.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using platform::ui::Shift;
using platform::ui::ShiftOf;

namespace {

// Counts the key presses that reach a control.
class KeySpy : public QObject {
public:
    int presses = 0;
    // Returns false, so the key still reaches the control; the spy only counts.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
};

// A key goes where the window system sends it: to the window's focused control.
void press(Tfrm_Mnt& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Falls back to the window itself when no control holds focus.
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key, modifiers);
}

// The window's own behaviour needs no step, nor a database.
const Plano_Atualizacao Todas_Desligadas{};

class UpdateWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Reinicia_Estado_Inicio();
        Reinicia_Estado_Atualizacao();
        Ide_Emp = StrToTVindara(QStringLiteral("Pomar_Coxilha_Fria"));
        Ver_Dad_Atu = 15;
    }
    void TearDown() override { Reinicia_Identidade(); }

    std::unique_ptr<Tfrm_Mnt> open(const Plano_Atualizacao& plano = Todas_Desligadas,
                                   Tdm* modulo = nullptr) {
        // Without a module the window gets the fixture's Tdm, which reaches no database.
        auto window = std::make_unique<Tfrm_Mnt>(modulo ? *modulo : dados, plano);
        window->show();
        window->activateWindow();
        // Waits for activation, so key presses go to the window's focused control.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    bool ran() const {
        return !dialogs.shown.isEmpty() && dialogs.shown.last().request.text.startsWith(
                                               QStringLiteral("Operação realizada com sucesso!"));
    }

    Tdm dados;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(UpdateWindow, ShowsItsComponentsAsDesigned) {
    auto window = open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Atualiza a Base de Dados"));
    EXPECT_EQ(window->size(), QSize(354, 336));
    EXPECT_EQ(window->lbl_Emp->Caption(), QStringLiteral("POMAR_COXILHA_FRIA"));
    EXPECT_EQ(window->jvclcedt_Dad_Atu->AsInteger(), 15);
    EXPECT_EQ(
        window->lbl_Avi->Caption(),
        QStringLiteral("Sempre faça um \"BACKUP\" antes\r\nde realizar qualquer atualização."));
    EXPECT_EQ(window->lbl_Atu->Caption(), QStringLiteral("Atualização que será executada"));
    EXPECT_EQ(window->gg_Tot->MinValue(), 0);
    // Runs to 22, which a full run reaches below.
    EXPECT_EQ(window->gg_Tot->MaxValue(), 22);
    EXPECT_EQ(window->gg_Tot->Progress(), 0);
    EXPECT_EQ(window->gg_Tot->size(), QSize(70, 70));
    EXPECT_FALSE(window->grpbx_Ver->isVisible());
    EXPECT_FALSE(window->chckbx_Tes_Usu_Log->isEnabled());
    EXPECT_FALSE(window->chckbx_Val_Atu_Ver->isEnabled());
    EXPECT_FALSE(window->chckbx_Tes_Usu_Log->isChecked());
    EXPECT_EQ(window->jvclcedt_Dad_Fut->AsInteger(), 0);
    EXPECT_EQ(window->tmr_Avi->interval(), 500);
    EXPECT_TRUE(window->tmr_Avi->isActive());
    for (const char* name : {"pnl_Dad", "pnl_Avi", "pnl_Atu", "lbl_Tot", "lbl_Par", "gg_Par",
                             "lbl_Bse_Atu", "jvclcedt_Dad_Atu", "lbl_Bse_Fut", "btbtn_Executar"})
        EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // An empty plan leaves the global options off and the future version 0.
    EXPECT_FALSE(Tes_Usu_Log);
    EXPECT_FALSE(Val_Atu_Ver);
    EXPECT_EQ(Ver_Dad_Fut, 0);
}

TEST_F(UpdateWindow, StoredOptionsAndSupportMachineAtCreation) {
    // A support machine shows the version group and enables the version-handling box. The plan's
    // options are copied into the globals at creation.
    Maq_Sup = true;
    Plano_Atualizacao plano;
    plano.versao_futura = 16;
    plano.testa_usuarios_logados = true;
    plano.valida_atualiza_versao = true;
    auto window = open(plano);
    EXPECT_TRUE(window->chckbx_Val_Atu_Ver->isEnabled());
    EXPECT_TRUE(Tes_Usu_Log);
    EXPECT_TRUE(Val_Atu_Ver);
    EXPECT_EQ(Ver_Dad_Fut, 16);
    EXPECT_EQ(window->jvclcedt_Dad_Fut->DisplayText(), QStringLiteral("16"));
    EXPECT_TRUE(window->grpbx_Ver->isVisible());
    EXPECT_EQ(window->lbl_Atu->Caption(), QStringLiteral("Logado = Vindara"));
}

TEST_F(UpdateWindow, FunctionKeyCodesBecomeTwelve) {
    auto window = open();
    // Each code from 112 to 123 except 115 and 116 becomes 12; other keys pass unchanged.
    for (std::uint16_t code = 112; code <= 123; ++code) {
        if (code == 115 || code == 116)
            continue;
        std::uint16_t key = code;
        window->FormKeyDown(key, 0);
        EXPECT_EQ(key, 12) << code;
    }
    std::uint16_t other = 'A';
    window->FormKeyDown(other, 0);
    EXPECT_EQ(other, 'A');
}

TEST_F(UpdateWindow, FunctionKeysAreSwallowedBeforeTheFocusedControl) {
    auto window = open();
    window->btbtn_Executar->setFocus();
    KeySpy spy;
    window->btbtn_Executar->installEventFilter(&spy);
    // F2 and F12 are swallowed before the focused button sees them, while A still reaches it.
    press(*window, Qt::Key_F2);
    press(*window, Qt::Key_F12);
    EXPECT_EQ(spy.presses, 0);
    press(*window, Qt::Key_A);
    EXPECT_EQ(spy.presses, 1);
}

TEST_F(UpdateWindow, EscAndAltF4CloseButAltShiftF4DoesNot) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    for (const Case& c :
         {Case{Qt::Key_Escape, Qt::NoModifier, true}, Case{Qt::Key_F4, Qt::AltModifier, true},
          Case{Qt::Key_F4, Qt::AltModifier | Qt::ShiftModifier, false},
          Case{Qt::Key_F4, Qt::NoModifier, false}}) {
        // A new window for each case, since a closing key leaves the window hidden.
        auto window = open();
        press(*window, c.key, c.modifiers);
        EXPECT_EQ(!window->isVisible(), c.closes) << c.key << " " << c.modifiers;
        EXPECT_EQ(window->Fechou_Tela, c.closes);
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(UpdateWindow, EnterRunsOnlyWithFocusOnExecutar) {
    auto window = open();
    // Enter with focus on the window itself does not run.
    window->setFocus();
    press(*window, Qt::Key_Return);
    EXPECT_FALSE(ran());

    window->btbtn_Executar->setFocus();
    press(*window, Qt::Key_Return);
    EXPECT_TRUE(ran());
    // Enter runs once, not through both the button and the window.
    EXPECT_EQ(dialogs.shown.size(), 1); // one run, not two
    EXPECT_FALSE(window->isVisible());
}

TEST_F(UpdateWindow, F5RunsWhenExecutarIsEnabled) {
    auto disabled = open();
    disabled->btbtn_Executar->setEnabled(false);
    press(*disabled, Qt::Key_F5);
    EXPECT_FALSE(ran());

    auto window = open();
    press(*window, Qt::Key_F5);
    EXPECT_TRUE(ran());
    EXPECT_EQ(dialogs.shown.size(), 1);
}

TEST_F(UpdateWindow, ReminderBlinksAndIsVisibleWhenTheRunStarts) {
    auto window = open();
    QSignalSpy ticks(window->tmr_Avi, &QTimer::timeout);
    const bool before = !window->lbl_Avi->isHidden();
    // The timer fires every 500 ms, so waiting up to 2000 ms for one tick must flip the reminder's
    // visibility.
    ASSERT_TRUE(ticks.wait(2000));
    EXPECT_NE(!window->lbl_Avi->isHidden(), before);

    // Hidden by the blink at the moment of the click: the run shows it steadily.
    window->lbl_Avi->setVisible(false);
    Plano_Atualizacao plano;
    window->btbtn_Executar->click();
    EXPECT_FALSE(window->tmr_Avi->isActive());
    EXPECT_FALSE(window->lbl_Avi->isHidden());
    EXPECT_EQ(window->lbl_Avi->Caption(),
              QStringLiteral("Operação finalizada\r\nAtualização sem erros"));
}

TEST_F(UpdateWindow, RunWithEveryStepOffEndsFullAndClosed) {
    auto window = open();
    window->btbtn_Executar->click();
    EXPECT_EQ(window->gg_Tot->Progress(), 22);
    EXPECT_EQ(window->gg_Tot->PercentDone(), 100);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.text, QStringLiteral("Operação realizada com sucesso!\r\n"));
    // The success dialog appears while the window is still visible; the window closes afterwards.
    EXPECT_TRUE(dialogs.shown[0].visibleWindows.contains(QStringLiteral("frm_Mnt")));
    EXPECT_EQ(window->lbl_Atu->Caption(), QString());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(platform::os::InputBlocked());
}

TEST_F(UpdateWindow, OutOfSequenceSchemaIsRefusedAndTheWindowCloses) {
    Plano_Atualizacao plano;
    plano.versao_futura = 17;
    plano.valida_atualiza_versao = true;
    auto window = open(plano);
    // Future 17 against current 15 is out of sequence at creation. The labels keep their design
    // texts and Executar is disabled.
    EXPECT_TRUE(Atu_Fora_Seq);
    EXPECT_EQ(window->lbl_Emp->Caption(), QStringLiteral("E M P R E S A"));
    EXPECT_EQ(window->lbl_Avi->Caption(), QStringLiteral("MENSAGEM  do  BACKUP"));
    EXPECT_FALSE(window->btbtn_Executar->isEnabled());
    // A direct call bypasses the disabled button. It shows the error naming 16 and closes the
    // window later, which qWaitFor waits for.
    window->btbtn_ExecutarClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 2000));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.text,
              QStringLiteral("Não foi possível realizar esta operação!\r\n\r\nDESCRIÇÃO DO "
                             "ERRO:\r\n\r\nTela de Manutenção:\r\n\r\nAtualização fora de "
                             "sequencia!\r\nRode a Atualização 16"));
    EXPECT_FALSE(window->Execucao().Executada());
}

TEST_F(UpdateWindow, RefusedVersionWriteIsReportedAndNothingRunsAgain) {
    Plano_Atualizacao plano;
    plano.versao_futura = 16;
    plano.valida_atualiza_versao = true;
    auto window = open(plano); // the data module reaches no database: the write fails
    ASSERT_FALSE(Atu_Fora_Seq);
    window->btbtn_Executar->click();
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.kind, platform::dialogs::DialogKind::Error);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->btbtn_Executar->isEnabled());
    // A second direct call shows nothing more.
    window->btbtn_ExecutarClick();
    EXPECT_EQ(dialogs.shown.size(), 1);
    EXPECT_FALSE(platform::os::InputBlocked());
}

TEST_F(UpdateWindow, ScriptFailureShows239ThenTheSuccessAndTheWindowCloses) {
    ErpDatabase db;
    // A CFG row for the version write. The current version comes from the fixture, not from this
    // text.
    db.load(QStringLiteral("insert into CFG values ('x')"));
    TemporaryDrives drives;
    // Removing this folder makes the backup script fail after the version is written.
    ASSERT_TRUE(
        QDir(TemporaryDrives::host(QStringLiteral("C:\\Vindara\\Dados\\"))).removeRecursively());
    Plano_Atualizacao plano;
    plano.versao_futura = 16;
    plano.valida_atualiza_versao = true;
    auto window = open(plano, &db.dados);
    window->btbtn_Executar->click();
    // The backup error comes first, then the success.
    ASSERT_EQ(dialogs.shown.size(), 2);
    EXPECT_TRUE(dialogs.shown[0].request.text.startsWith(QStringLiteral(
        "BACKUP/RESTORE\r\n\r\nNão foi possivel localizar, alterar ou criar este arquivo de "
        "Backup/Restore!\r\n\r\nParametros\r\n\r\n")));
    EXPECT_EQ(dialogs.shown[1].request.text, QStringLiteral("Operação realizada com sucesso!\r\n"));
    EXPECT_TRUE(platform::os::Terminated());
    platform::os::ResetTermination();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(platform::os::InputBlocked());
}

// The report steps untick the option boxes without changing the run's options, and step 22 names
// its report after the company the window shows.
TEST_F(UpdateWindow, ReportStepsUntickTheOptionsAndNameTheReportAfterTheCompany) {
    TemporaryDrives drives; // without the report folder
    Plano_Atualizacao plano;
    plano.testa_usuarios_logados = true;
    plano.Liga(22);
    auto window = open(plano);
    window->btbtn_Executar->click();
    // The box is unticked, but the global option stays on.
    EXPECT_FALSE(window->chckbx_Tes_Usu_Log->isChecked());
    EXPECT_TRUE(Tes_Usu_Log);
    ASSERT_EQ(dialogs.shown.size(), 1);
    // The report is named after the window's company, in upper case.
    EXPECT_TRUE(dialogs.shown[0].request.text.contains(QStringLiteral(
        "\r\n22 - DIFERENCA ESTOQUE ROMANEIO\r\n\r\ni = \r\nNão foi possível criar o arquivo "
        "\"C:\\OneDrive\\Vindara\\Atualizacao\\Romaneio - POMAR_COXILHA_FRIA.txt\".")))
        << dialogs.shown[0].request.text.toStdString();
}
