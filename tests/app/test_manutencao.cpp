/*
 * Drives the program's start-up, Manutencao, through an Ambiente_Manutencao whose fields replace
 * what it would take from the machine. These are the executable path, the disk serial reader, the
 * data module and window factories, the plan, the process ender, the backup check, the schema lock
 * and the journal folders. ScriptedDialogs records each dialog request, with the windows visible
 * at that moment, and answers from a script. Each test checks the exit code, the dialogs shown,
 * whether the application was told to terminate, and the program's globals such as frm_Mnt, dm and
 * the Err_ flags. Tests that loop over cases call SetUp and reset the termination flag themselves
 * between cases.
 */
#include "app/Janela_Manutencao.h"
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "logged_users/Usu_Log.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/db/Backend.h"
#include "platform/db/DatabaseError.h"
#include "platform/ui/Application.h"
#include "shared/Criptografa.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScriptedDialogs.h"
#include "update/Atualizacao.h"
#include "update/Identidade.h"
#include "update/Mnt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using platform::dialogs::Button;
using platform::dialogs::DialogKind;

namespace {

// The shipped build with the stored option "Testa usuários logados" ticked.
Plano_Atualizacao Testa_Usuarios_Logados() {
    // A copy, so ticking the option leaves the shipped plan untouched for other tests.
    Plano_Atualizacao plano = Plano_Distribuido();
    plano.testa_usuarios_logados = true;
    return plano;
}

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the program's globals. SetUp is also called at the top of each case in the
        // looping tests below, so every case starts from the same environment.
        ResetProgramState();
        // A local-drive path. The network-path test replaces it.
        ambiente.executavel = QStringLiteral("C:\\Vindara\\manutencao.exe");
        // Counts reads, so a test can tell whether start-up got as far as the serial. The
        // support-machine case replaces this reader.
        ambiente.leitor_serial = [this](const QString&) -> std::optional<std::uint32_t> {
            ++serialReads;
            return 0x12345678;
        };
        // Counts data modules built, which tells how far start-up went before failing.
        ambiente.cria_dm = [this] {
            ++modulesBuilt;
            return std::make_unique<Tdm>();
        };
        // The shipped plan by default. Cases that need the logged-users option set their own plan.
        ambiente.plano = &Plano_Distribuido();
        ambiente.cria_janela = Janela_Manutencao;
        // Records the PIDs start-up would end instead of ending them. The logged-users test checks
        // the list stays empty.
        ambiente.encerra_processo = [this](qint64 pid) { ended.push_back(pid); };
        // The backup check before a run has tests of its own.
        ambiente.limite_backup = [] { return 0; };
        // A global that an earlier case may have set.
        Tem_Usu_Log = false;
    }
    // Termination is a process-wide flag that would leak into the next test.
    void TearDown() override { platform::ui::ResetTermination(); }

    // Exactly one dialog, of the given kind, with only OK. It was shown before the update window
    // appeared, and the application was told to terminate.
    void expectOnlyDialog(const QString& text, DialogKind kind = DialogKind::Information) {
        ASSERT_EQ(dialogs.shown.size(), 1);
        const auto& shown = dialogs.shown[0];
        EXPECT_EQ(shown.request.text, text);
        EXPECT_EQ(shown.request.kind, kind);
        EXPECT_EQ(shown.request.buttons, QVector<Button>{Button::OK});
        EXPECT_FALSE(shown.visibleWindows.contains(QStringLiteral("frm_Mnt")));
        EXPECT_TRUE(platform::ui::Terminated());
    }

    // An installation on the test database: branch 1 and the enciphered version 15.
    void useInstallation(ErpDatabase& db, const QString& extra = {}) {
        // extra is SQL run on the freshly loaded installation, letting a case break it or add
        // rows.
        db.loadInstallation(extra);
        // Points start-up at this test schema instead of the program's own Oracle parameters.
        ambiente.conexao = db.schema.params();
    }

    // The exact text of the general error, which the tests compare whole.
    const QString generalError =
        QStringLiteral("Ocorreu um erro desconhecido.\r\n\r\nContate  para resolver o problema.");

    // Notes each window that the start-up puts on screen and closes it as a person would, until
    // the update window has shown.
    void watchWindows(int tries = 1000) {
        // Polls every 5 ms by re-arming itself, at most tries more times; 1000 tries is about five
        // seconds. A modal dialog is recorded and closed first, and the update window must not be
        // visible behind it. Once the update window shows, it is recorded and closed, and polling
        // stops.
        QTimer::singleShot(5, [this, tries] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                windowsSeen.append(modal->objectName());
                EXPECT_FALSE(frm_Mnt && frm_Mnt->isVisible());
                modal->close();
            } else if (frm_Mnt && frm_Mnt->isVisible()) {
                windowsSeen.append(frm_Mnt->objectName());
                frm_Mnt->close();
                return;
            }
            // When the tries run out, polling stops, so a start-up that never shows the window
            // still returns.
            if (tries > 0)
                watchWindows(tries - 1);
        });
    }

    // The data module journals what the start-up sends.
    void journaled() {
        // Every data module built from now on records its statements in journal, which the
        // logged-users test searches for the USU_LOG query.
        ambiente.cria_dm = [this] {
            auto modulo = std::make_unique<Tdm>();
            modulo->FDConnection.SetJournal(&journal);
            return modulo;
        };
    }

    // One logged-in user, so the logged-users table has a row to show.
    const QString someLogins = QStringLiteral(
        "insert into USU_LOG (PID, USU, CPU, TRS, LGN) values (4312, 'EXPEDICAO', 'BALANCA01', 1, "
        "'12/12/2026 07:45:10')");

    Ambiente_Manutencao ambiente;
    // Records each dialog request with the windows visible at the time, and answers from its
    // answers list.
    ScriptedDialogs dialogs;
    platform::db::StatementJournal journal;
    QStringList windowsSeen;
    // Not cleared by SetUp, so it collects across every case of a test.
    std::vector<qint64> ended;
    int serialReads = 0;
    int modulesBuilt = 0;
};

} // namespace

// A UNC path is refused before the serial is read or a data module is built, shown as a plain
// message, and exits with 0 rather than Saida_Partida_Recusada.
TEST_F(StartUp, NetworkPathIsRefusedBeforeAnythingElse) {
    ambiente.executavel = QStringLiteral("\\\\servidor\\vindara\\bin\\manutencao.exe");
    EXPECT_EQ(Manutencao(ambiente), 0);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].plainMessage);
    EXPECT_EQ(dialogs.shown[0].request.text,
              QStringLiteral("Só é permitida a execução deste programa no SERVIDOR"));
    EXPECT_EQ(serialReads, 0);
    EXPECT_EQ(modulesBuilt, 0);
}

// A platform::Exception while building the data module yields the text of message 253 with the
// exception's text after DESCRIÇÃO DO ERRO, sets Err_Dm and leaves no window.
TEST_F(StartUp, DataModuleFailureShowsMessage253) {
    ambiente.cria_dm = []() -> std::unique_ptr<Tdm> {
        throw platform::Exception(QStringLiteral("Cannot create data module"));
    };
    EXPECT_EQ(Manutencao(ambiente), Saida_Partida_Recusada);
    EXPECT_TRUE(Err_Dm);
    expectOnlyDialog(QStringLiteral("Não é permitido Incluir/Alterar/Excluir\r\n\r\nCaso seja "
                                    "necessário,\r\nentre em contato com a Vindara\r\n\r\n"
                                    "DESCRIÇÃO DO ERRO:\r\nCannot create data module"));
    EXPECT_EQ(frm_Mnt, nullptr);
}

// Any other exception gives the general error with Err_Des set and Err_Dm clear. The single serial
// read shows the serial is read before the data module is built.
TEST_F(StartUp, AnyOtherFailureShowsTheGeneralError) {
    ambiente.cria_dm = []() -> std::unique_ptr<Tdm> { throw std::runtime_error("boom"); };
    EXPECT_EQ(Manutencao(ambiente), Saida_Partida_Recusada);
    EXPECT_TRUE(Err_Des);
    EXPECT_FALSE(Err_Dm);
    expectOnlyDialog(generalError);
    EXPECT_EQ(serialReads, 1);
}

// With no conexao set, start-up uses its own Oracle parameters. The journal then holds one failed
// record with the driver's error, an ERRO note with the same text, and a final FIM note with
// "recusada" and the dialog's text.
TEST_F(StartUp, OracleOutOfReachIsTheGeneralErrorNotMessage253) {
    // The program's own Oracle parameters: this machine has no Oracle client.
    platform::db::StatementJournal diario;
    ambiente.diario = &diario;
    EXPECT_EQ(Manutencao(ambiente), Saida_Partida_Recusada);
    EXPECT_TRUE(Err_Des);
    expectOnlyDialog(generalError);
    // The dialog does not say why; the journal does.
    ASSERT_EQ(diario.records().size(), 1);
    EXPECT_TRUE(
        diario.records()[0].error.startsWith("O driver QOCI de DriverID=Ora não está disponível"));
    const auto erro = std::find_if(diario.notes().begin(), diario.notes().end(),
                                   [](const auto& nota) { return nota.kind == "ERRO"; });
    ASSERT_NE(erro, diario.notes().end());
    EXPECT_EQ(erro->fields, QStringList{diario.records()[0].error});
    EXPECT_EQ(diario.notes().last().kind, "FIM");
    EXPECT_EQ(diario.notes().last().fields, (QStringList{"recusada", generalError}));
}

// Takes the advisory lock on the same key pair (MANUTENCAO and the schema's name) that start-up
// tries. The holder's application_name, "manutencao 4242@galpao-2", is what the message splits
// into machine galpao-2 and process 4242. Err_Des stays clear because this refusal is not the
// general error.
TEST_F(StartUp, SchemaBeingUpdatedElsewhereIsRefusedWithMessage240NamingTheHolder) {
    ErpDatabase db;
    useInstallation(db);
    // Another run, from another machine, holds the schema.
    db.schema.exec("select set_config('application_name', 'manutencao 4242@galpao-2', false);"
                   "select pg_advisory_lock(hashtext('MANUTENCAO'), hashtext('" +
                   db.schema.name() + "'))");
    EXPECT_EQ(Manutencao(ambiente), Saida_Partida_Recusada);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.kind, DialogKind::Error);
    EXPECT_EQ(dialogs.shown[0].request.text,
              "A base de dados já está sendo atualizada por outra execução deste programa.\r\n\r\n"
              "Máquina: galpao-2\r\nProcesso: 4242\r\n\r\nAguarde o fim dessa atualização antes "
              "de executar outra.");
    EXPECT_FALSE(dialogs.shown[0].visibleWindows.contains(QStringLiteral("frm_Mnt")));
    EXPECT_TRUE(platform::ui::Terminated());
    EXPECT_FALSE(Err_Des);
}

// Where the schema's owner has no right to the lock the run goes on, as it did before there was
// one, and says so; any other failure of the lock refuses the run.
TEST_F(StartUp, LockWithoutPrivilegeLetsTheRunGoOnAndOtherFailuresRefuseIt) {
    // The lock fails as Oracle's driver would report it: Oracle's error number as the native code.
    struct Trava_Falha : platform::db::SessionLock {
        // Throws from TryAcquire the DatabaseError that the Oracle backend builds from the native
        // code and text, so the error's kind follows from the code as in the DatabaseErrors test.
        Trava_Falha(QString codigo, QString erro) : codigo_(codigo), erro_(std::move(erro)) {}
        platform::db::LockOutcome TryAcquire() override {
            throw platform::db::OracleBackend().Error(
                QSqlError({}, erro_, QSqlError::StatementError, codigo_));
        }
        platform::db::LockHolder Holder() override { return {}; }
        QString codigo_;
        QString erro_;
    };
    // The warning names the cause: the lines of Oracle's message that carry a code.
    struct Caso {
        const char* codigo;
        const char* erro;
        // Whether the run goes on without the lock, with an AVISO, or is refused.
        bool segue;
        // The part of the error expected in the warning. In the second case, each ORA line is
        // joined with the PLS-00201 line after it. The ORA lines followed by "PL/SQL: Statement
        // ignored" do not appear, and the CR LF breaks become single spaces.
        const char* causa = "";
    };
    // The three cases that go on are the no-privilege ones (6550 with PLS-00201, and 1031). A lost
    // connection (3113) and a 6550 with another PLS error refuse the run.
    for (const Caso& caso :
         {Caso{"6550",
               "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'DBMS_LOCK' must be "
               "declared\nORA-06550: line 1, column 7:\nPL/SQL: Statement ignored",
               true,
               "(ORA-06550: line 1, column 7: PLS-00201: identifier 'DBMS_LOCK' must be declared)"},
          Caso{"6550",
               "ORA-06550: line 1, column 45:\r\nPLS-00201: identifier 'SYS.DBMS_LOCK' must be "
               "declared\r\nORA-06550: line 1, column 7:\r\nPL/SQL: Statement ignored\r\n"
               "ORA-06550: line 1, column 90:\r\nPLS-00201: identifier 'SYS.DBMS_LOCK' must be "
               "declared\r\nORA-06550: line 1, column 83:\r\nPL/SQL: Statement ignored\r\n",
               true,
               "(ORA-06550: line 1, column 45: PLS-00201: identifier 'SYS.DBMS_LOCK' must be "
               "declared ORA-06550: line 1, column 90: PLS-00201: identifier 'SYS.DBMS_LOCK' must "
               "be declared)"},
          Caso{"1031", "ORA-01031: insufficient privileges", true,
               "(ORA-01031: insufficient privileges)"},
          Caso{"3113", "ORA-03113: end-of-file on communication channel", false},
          Caso{"6550", "ORA-06550: line 1, column 20:\nPLS-00103: Encountered the symbol \"END\"",
               false}}) {
        SCOPED_TRACE(caso.erro);
        // A fresh environment per case. The dialogs are cleared because SetUp does not clear them.
        SetUp();
        dialogs.shown.clear();
        ErpDatabase db;
        useInstallation(db);
        platform::db::StatementJournal diario;
        ambiente.diario = &diario;
        ambiente.cria_trava = [&caso](platform::db::Connection&) {
            return std::make_unique<Trava_Falha>(QString::fromUtf8(caso.codigo),
                                                 QString::fromUtf8(caso.erro));
        };
        // Clicks Executar once the event loop runs, so a run that goes on past the lock reaches
        // its outcome without a person.
        QTimer::singleShot(0, [] {
            if (frm_Mnt)
                frm_Mnt->btbtn_Executar->click();
        });
        const int codigo = Manutencao(ambiente);
        const auto aviso =
            std::find_if(diario.notes().begin(), diario.notes().end(),
                         [](const auto& nota) { return nota.kind == QLatin1String("AVISO"); });
        // Exactly one dialog either way: the success message or the refusal.
        ASSERT_EQ(dialogs.shown.size(), 1);
        if (caso.segue) {
            EXPECT_EQ(codigo, Saida_Sucesso);
            EXPECT_EQ(dialogs.shown[0].request.text, "Operação realizada com sucesso!\r\n");
            ASSERT_NE(aviso, diario.notes().end());
            // The warning ends with the grant that would give the lock, naming the schema in upper
            // case.
            EXPECT_TRUE(aviso->fields.value(0).endsWith("GRANT EXECUTE ON SYS.DBMS_LOCK TO " +
                                                        db.schema.name().toUpper()))
                << aviso->fields.value(0).toStdString();
            EXPECT_TRUE(aviso->fields.value(0).contains(" simultâneas desta base de dados " +
                                                        QString::fromUtf8(caso.causa) +
                                                        "; a atualização segue sem ela."))
                << aviso->fields.value(0).toStdString();
        } else {
            EXPECT_EQ(codigo, Saida_Partida_Recusada);
            expectOnlyDialog("Não foi possível garantir que esta seja a única atualização desta "
                             "base de dados, e sem essa garantia ela não será executada.\r\n\r\n" +
                                 QString::fromUtf8(caso.erro),
                             DialogKind::Error);
            // A refused run leaves no AVISO note.
            EXPECT_EQ(aviso, diario.notes().end());
        }
        // Cleared here because TearDown runs only after the last case.
        platform::ui::ResetTermination();
    }
}

// What each database's driver gives as the native code: Oracle's error number, PostgreSQL's
// SQLSTATE.
TEST(DatabaseErrors, EachBackendToldTheKindFromItsDriversCode) {
    using platform::db::ErrorKind;
    struct Caso {
        const platform::db::Backend& banco;
        const char* codigo;
        const char* texto;
        ErrorKind tipo;
    };
    // Each backend reads the native code its own way: Oracle's error number, PostgreSQL's
    // SQLSTATE.
    const auto& oracle = platform::db::OracleBackend();
    const auto& postgres = platform::db::PostgresBackend();
    // The same Oracle code 6550 is NoPrivilege with PLS-00201 but Other with PLS-00103. An empty
    // code gives Other even when the text names ORA-01031, so the code, not the message's leading
    // number, decides.
    const Caso casos[] = {
        {oracle, "6550",
         "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'DBMS_LOCK' must be declared",
         ErrorKind::NoPrivilege},
        {oracle, "1031", "ORA-01031: insufficient privileges", ErrorKind::NoPrivilege},
        {oracle, "942", "ORA-00942: table or view does not exist", ErrorKind::NoSuchObject},
        {oracle, "6550", "ORA-06550: line 1, column 20:\nPLS-00103: Encountered the symbol \"END\"",
         ErrorKind::Other},
        {oracle, "12541", "ORA-12541: TNS:no listener", ErrorKind::ConnectionLost},
        {oracle, "1013", "ORA-01013: user requested cancel of current operation",
         ErrorKind::LockWaitCancelled},
        {oracle, "", "ORA-01031 without its code", ErrorKind::Other},
        {postgres, "42501", "ERROR:  permission denied for table pg_authid",
         ErrorKind::NoPrivilege},
        {postgres, "42P01", "ERROR:  relation \"nada\" does not exist", ErrorKind::NoSuchObject},
        {postgres, "57014", "ERROR:  canceling statement due to user request",
         ErrorKind::LockWaitCancelled},
        {postgres, "08006", "server closed the connection", ErrorKind::ConnectionLost},
        {postgres, "23505", "ERROR:  duplicate key value", ErrorKind::Other},
    };
    for (const Caso& caso : casos) {
        const auto erro =
            caso.banco.Error(QSqlError(QStringLiteral("driver"), QString::fromUtf8(caso.texto),
                                       QSqlError::StatementError, QString::fromUtf8(caso.codigo)));
        EXPECT_EQ(erro.kind(), caso.tipo) << caso.texto;
        // The message is kept exactly as the driver gave it.
        EXPECT_EQ(erro.message(), QString::fromUtf8(caso.texto));
    }
}

TEST_F(StartUp, UnreadableInstallationIsTheGeneralError) {
    // In order: no CFG row, a version enciphered from a word rather than a number, a VER_DAD value
    // written in directly, a branch 1 with an unknown name, and no FIL table. Each must end in the
    // general error.
    const QStringList broken{"delete from CFG",
                             "update CFG set VER_DAD = '" + Criptografa("C", "quinze", Chave) + "'",
                             "update CFG set VER_DAD = '4D3CZZ'",
                             "update FIL set NME = 'Desconhecida' where COD = 1", "drop table FIL"};
    for (const QString& setup : broken) {
        SCOPED_TRACE(setup.toStdString());
        SetUp();
        dialogs.shown.clear();
        ErpDatabase db;
        useInstallation(db, setup);
        // Should the start-up wrongly succeed, the window closes instead of waiting for a person.
        QTimer::singleShot(0, [] {
            if (frm_Mnt)
                frm_Mnt->close();
        });
        EXPECT_EQ(Manutencao(ambiente), Saida_Partida_Recusada);
        expectOnlyDialog(generalError);
        // No update window is left behind.
        EXPECT_EQ(frm_Mnt, nullptr);
    }
}

TEST_F(StartUp, SuccessShowsTheUpdateWindowUntilItCloses) {
    ErpDatabase db;
    useInstallation(db);
    // Runs once start-up enters the event loop with the window shown. FormActivate fills the
    // labels with the installation's company and its version, 15. Clicking Executar runs the
    // update.
    QTimer::singleShot(0, [] {
        ASSERT_NE(frm_Mnt, nullptr);
        EXPECT_TRUE(frm_Mnt->isVisible());
        frm_Mnt->FormActivate();
        EXPECT_EQ(frm_Mnt->lbl_Emp->Caption(), QStringLiteral("POMAR_COXILHA_FRIA"));
        EXPECT_EQ(frm_Mnt->jvclcedt_Dad_Atu->AsInteger(), 15);
        frm_Mnt->btbtn_Executar->click();
    });
    EXPECT_EQ(Manutencao(ambiente), Saida_Sucesso);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.text, QStringLiteral("Operação realizada com sucesso!\r\n"));
    // The success dialog is shown over the still-visible update window. Termination is not
    // requested, because the program ends when the window closes.
    EXPECT_TRUE(dialogs.shown[0].visibleWindows.contains(QStringLiteral("frm_Mnt")));
    EXPECT_FALSE(platform::ui::Terminated());
    // Start-up sets this short date format.
    EXPECT_EQ(platform::ShortDateFormat(), QStringLiteral("dd/mm/yy"));
    // The fixed serial from SetUp is not one of the support serials.
    EXPECT_FALSE(Maq_Sup);
    // Both the window and the data module are released when start-up returns.
    EXPECT_EQ(frm_Mnt, nullptr);
    EXPECT_EQ(dm, nullptr);
}

TEST_F(StartUp, LoggedUsersWindowOnlyWhenTickedWithLoginsAndNotOnASupportMachine) {
    struct Case {
        const Plano_Atualizacao* plano;
        bool logins;
        bool support;
        bool reads;
        QStringList windows;
    };
    const Plano_Atualizacao testa = Testa_Usuarios_Logados();
    const Plano_Atualizacao& distribuido = Plano_Distribuido();
    // Only the ticked option with logins on a non-support machine shows the logged-users window,
    // and before the update window. Ticked without logins still reads the table. A support machine
    // or the shipped plan does not read it at all.
    for (const Case& c : {Case{&testa, true, false, true, {"frm_Usu_Log", "frm_Mnt"}},
                          Case{&testa, false, false, true, {"frm_Mnt"}},
                          Case{&testa, true, true, false, {"frm_Mnt"}},
                          Case{&distribuido, true, false, false, {"frm_Mnt"}}}) {
        SCOPED_TRACE(c.windows.join(u' ').toStdString() + (c.support ? " support" : ""));
        SetUp();
        journal.clear();
        windowsSeen.clear();
        ErpDatabase db;
        useInstallation(db, c.logins ? someLogins : QString());
        ambiente.plano = c.plano;
        journaled();
        if (c.support)
            ambiente.leitor_serial = [](const QString&) -> std::optional<std::uint32_t> {
                // The first support serial, read as hexadecimal, makes this a support machine.
                return Seriais_Suporte().first().toUInt(nullptr, 16);
            };
        watchWindows();
        EXPECT_EQ(Manutencao(ambiente), Saida_Sucesso);
        EXPECT_EQ(windowsSeen, c.windows);
        // The exact query for logged users shows whether the table was read.
        EXPECT_EQ(journal.statements().contains(
                      QStringLiteral("select * from USU_LOG order by TRS desc, CPU, LGN")),
                  c.reads);
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_FALSE(platform::ui::Terminated());
        EXPECT_EQ(frm_Usu_Log, nullptr);
    }
    // Across all four cases, no process was ended.
    EXPECT_TRUE(ended.empty());
}

// The option is read from the plan: a face that sets none of the run's globals is still asked to
// check the logged users, and its refusal keeps the run from starting.
TEST_F(StartUp, LoggedUsersAreCheckedAsThePlanSaysWhateverTheFace) {
    struct Face : Vista_Manutencao {
        explicit Face(QStringList& calls) : calls(calls) {}
        bool Verifica_Usuarios_Logados() override {
            calls.append("check");
            return false;
        }
        int Executa() override {
            calls.append("run");
            return Saida_Sucesso;
        }
        const Atualizacao* Execucao() const override { return nullptr; }
        QStringList& calls;
    };
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        SetUp();
        ErpDatabase db;
        useInstallation(db);
        Plano_Atualizacao plano = Plano_Distribuido();
        plano.testa_usuarios_logados = ticked;
        ambiente.plano = &plano;
        QStringList calls;
        ambiente.cria_janela = [&calls](Tdm&, const Ambiente_Manutencao&) {
            return std::make_unique<Face>(calls);
        };
        // Ticked, the check is called, its false answer refuses the start, and Executa never runs.
        // Unticked, the check is not called at all.
        EXPECT_EQ(Manutencao(ambiente), ticked ? Saida_Partida_Recusada : Saida_Sucesso);
        EXPECT_EQ(calls, ticked ? QStringList{"check"} : QStringList{"run"});
        platform::ui::ResetTermination();
    }
}

// Message 265 carries the failure's detail after "Tela de Usuários Logados:": the database's error
// for a missing table, or the query's missing-field text for a missing column.
TEST_F(StartUp, BrokenLoginTableShowsMessage265) {
    const Plano_Atualizacao testa = Testa_Usuarios_Logados();
    struct Case {
        const char* setup;
        const char* detail;
    };
    for (const Case& c :
         {Case{"drop table USU_LOG", "ERROR:  relation \"usu_log\" does not exist\n"},
          Case{"alter table USU_LOG drop column USU",
               "fdqry_Usu_Log: campo 'USU' não encontrado"}}) {
        SCOPED_TRACE(c.setup);
        SetUp();
        dialogs.shown.clear();
        ErpDatabase db;
        useInstallation(db, QString::fromUtf8(c.setup));
        ambiente.plano = &testa;
        // Fewer tries, so a window shown by mistake is closed within about one second. Seeing none
        // is part of the check.
        watchWindows(200);
        EXPECT_EQ(Manutencao(ambiente), Saida_Partida_Recusada);
        EXPECT_TRUE(Err_Usu_Log);
        ASSERT_EQ(dialogs.shown.size(), 1);
        EXPECT_EQ(dialogs.shown[0].request.kind, DialogKind::Information);
        EXPECT_TRUE(dialogs.shown[0].request.text.startsWith(
            QStringLiteral("Não foi possível realizar esta operação!\r\n\r\nDESCRIÇÃO DO "
                           "ERRO:\r\n\r\nTela de Usuários Logados:\r\n") +
            QString::fromUtf8(c.detail)))
            << dialogs.shown[0].request.text.toStdString();
        EXPECT_TRUE(platform::ui::Terminated());
        EXPECT_TRUE(windowsSeen.isEmpty());
        EXPECT_EQ(frm_Usu_Log, nullptr);
        EXPECT_EQ(frm_Mnt, nullptr);
    }
}

// In the window, the last run on this database, interrupted, is asked about before anything else
// is shown: Não (the default) ends the program with nothing run; Sim is journaled and goes on.
TEST_F(StartUp, InterruptedLastRunIsAskedAboutAndNaoEndsTheProgram) {
    // The journal folder holds one run on this schema, cut in step 09, pass 50. Its conexao line
    // is the test connection without its password, so Le_Ultima_Execucao takes it as a run on this
    // database.
    ErpDatabase db;
    useInstallation(db);
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QFile anterior(QDir(pasta.path()).filePath(QStringLiteral("manutencao_20261210_080000.log")));
    ASSERT_TRUE(anterior.open(QIODevice::WriteOnly));
    anterior.write(("2026-12-10 08:00:00.000\tINICIO\tconexao\t" +
                    platform::db::ParamsWithoutPassword(*ambiente.conexao).join(u';') +
                    "\n2026-12-10 08:00:01.000\tSQL\t09\t50\tfdqry_Funcao\tupdate ROM set QDE=0 "
                    "where QDE is null")
                       .toUtf8());
    anterior.close();
    ambiente.pastas_diario = {pasta.path()};
    ambiente.diario = &journal;
    const QString pergunta = QStringLiteral(
        "A última atualização desta base de dados foi interrompida.\r\n\r\nInício: 10/12/2026 "
        "08:00:00\r\nEtapa: 09, passo 50\r\nÚltima instrução enviada: update ROM set QDE=0 where "
        "QDE is null\r\n\r\nA base de dados pode ter ficado atualizada pela metade e deve ser "
        "restaurada do backup antes de uma nova atualização.\r\n\r\nA base de dados já foi "
        "restaurada?");

    // No answer is scripted, so the dialog takes its default Não and the program ends with nothing
    // run.
    EXPECT_EQ(Manutencao(ambiente), Saida_Partida_Recusada);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.text, pergunta);
    EXPECT_EQ(dialogs.shown[0].request.kind, DialogKind::Confirmation);
    EXPECT_EQ(dialogs.shown[0].request.buttons, (QVector<Button>{Button::Yes, Button::No}));
    EXPECT_EQ(dialogs.shown[0].request.defaultButton, Button::No);
    EXPECT_TRUE(platform::ui::Terminated());

    // Second run: fresh state and a scripted Sim. This time the update window shows and an AVISO
    // records that the database was restored.
    platform::ui::ResetTermination();
    ResetProgramState();
    dialogs.shown.clear();
    dialogs.answers = {platform::dialogs::mrYes};
    watchWindows();
    EXPECT_EQ(Manutencao(ambiente), Saida_Sucesso);
    EXPECT_TRUE(windowsSeen.contains(QStringLiteral("frm_Mnt")));
    bool journaled = false;
    // Any AVISO whose first field begins with this text counts.
    for (const auto& note : journal.notes())
        journaled |= note.kind == QLatin1String("AVISO") &&
                     note.fields.value(0).startsWith(QStringLiteral(
                         "a base de dados foi restaurada depois da atualização de "));
    EXPECT_TRUE(journaled);
}
