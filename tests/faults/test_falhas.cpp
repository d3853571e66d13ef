// Faults forced on the real database while the program runs: every one ends in the error path
// with the database's own message, never in a crash, a hang or a success.

#include "app/Janela_Manutencao.h"
#include "base/Data_Module.h"
#include "platform/db/Backend.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "tests/faults/Plano_Falha.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScriptedDialogs.h"
#include "update/Atualizacao.h"
#include "update/Mnt.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;

namespace {

// What message 265 shows of the failing step and pass, before the database's message.
const QString Inicio_Falha = QStringLiteral("\r\n") + Legenda_Etapa_Falha +
                             QStringLiteral("\r\n\r\ni = %1\r\n\r\n").arg(Passo_Falha);
const QString Restauracao = QStringLiteral(
    "Restauração da base de dados necessária\r\nContate o suporte técnico para instruções");

// Another session, in a thread of its own: it locks a table and, once the tool's backend waits
// for that lock, either ends that backend, or lets the lock go (after segura), or holds it until
// the backend waits no more. It gives up after a minute.
class SessaoBloqueadora {
public:
    enum class Entao { Termina_Quem_Espera, Libera, Segura_Ate_Desistir };

    SessaoBloqueadora(const QString& tabela, Entao entao, std::chrono::milliseconds segura = 0ms)
        : segura_(segura) {
        std::promise<void> travou;
        auto pronta = travou.get_future();
        thread_ = std::thread([this, tabela, entao, travou = std::move(travou)]() mutable {
            trabalha(tabela, entao, travou);
        });
        pronta.wait();
    }
    ~SessaoBloqueadora() { Espera(); }

    // Until the session has let go of its lock.
    void Espera() {
        if (thread_.joinable())
            thread_.join();
    }

    // The backend seen waiting for the lock (0 while none was).
    int Quem_Esperou() const { return esperou_; }
    // This session's own backend.
    int Propria() const { return propria_; }
    // Still holding its lock once the tool's backend had stopped waiting.
    bool Continuou() const { return continuou_; }

private:
    void trabalha(const QString& tabela, Entao entao, std::promise<void>& travou) {
        bool avisou = false;
        try {
            sessao(tabela, entao, [&] {
                avisou = true;
                travou.set_value();
            });
        } catch (const std::exception& erro) {
            ADD_FAILURE() << erro.what();
        }
        if (!avisou)
            travou.set_value();
    }

    void sessao(const QString& tabela, Entao entao, const std::function<void()>& travou) {
        const QString nome = QStringLiteral("bloqueadora");
        {
            QSqlDatabase db = OpenClusterSession(nome);
            QSqlQuery q(db);
            const auto escalar = [&q](const QString& comando) { return ScalarOn(q, comando); };
            escalar(QStringLiteral("set application_name = 'bloqueadora'"));
            escalar(QStringLiteral("begin"));
            escalar(QStringLiteral("lock table %1 in access exclusive mode").arg(tabela));
            const int propria = escalar(QStringLiteral("select pg_backend_pid()"));
            propria_ = propria;
            travou();
            const auto limite = std::chrono::steady_clock::now() + 60s;
            while (esperou_ == 0 && std::chrono::steady_clock::now() < limite) {
                // Inside a transaction the activity view keeps its first answer unless told not to.
                escalar(QStringLiteral("select pg_stat_clear_snapshot()"));
                esperou_ = escalar(QStringLiteral("select pid from pg_stat_activity where %1 = "
                                                  "any(pg_blocking_pids(pid))")
                                       .arg(propria));
                if (esperou_ == 0)
                    std::this_thread::sleep_for(10ms);
            }
            if (esperou_ != 0 && entao == Entao::Termina_Quem_Espera) {
                escalar(QStringLiteral("select pg_terminate_backend(%1)").arg(esperou_));
                // The backend is gone before the lock is let go: it cannot take it and go on.
                do {
                    std::this_thread::sleep_for(10ms);
                    escalar(QStringLiteral("select pg_stat_clear_snapshot()"));
                } while (escalar(QStringLiteral("select count(*) from pg_stat_activity where pid "
                                                "= %1")
                                     .arg(esperou_)) != 0);
            }
            if (esperou_ != 0 && entao == Entao::Segura_Ate_Desistir) {
                const QString esperando =
                    QStringLiteral("select count(*) from pg_stat_activity where %1 = "
                                   "any(pg_blocking_pids(pid))")
                        .arg(propria);
                do {
                    std::this_thread::sleep_for(10ms);
                    escalar(QStringLiteral("select pg_stat_clear_snapshot()"));
                } while (escalar(esperando) != 0 && std::chrono::steady_clock::now() < limite);
                continuou_ = escalar(QStringLiteral("select count(*) from pg_locks where pid = "
                                                    "pg_backend_pid() and mode = "
                                                    "'AccessExclusiveLock'")) > 0;
            }
            if (esperou_ != 0 && entao == Entao::Libera)
                std::this_thread::sleep_for(segura_);
            escalar(QStringLiteral("rollback"));
        }
        QSqlDatabase::removeDatabase(nome);
    }

    std::chrono::milliseconds segura_;
    std::thread thread_;
    std::atomic<int> esperou_{0};
    std::atomic<int> propria_{0};
    std::atomic<bool> continuou_{false};
};

// The program as the administrator starts it, on an installation in the test database, with the
// fault tests' build.
class Falhas : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgramState();
        db.loadInstallation();
        ambiente.executavel = QStringLiteral("C:\\Vindara\\manutencao.exe");
        ambiente.leitor_serial = [](const QString&) { return std::optional<std::uint32_t>(1); };
        ambiente.cria_dm = [this] {
            auto modulo = std::make_unique<Tdm>();
            modulo->FDConnection.SetJournal(&journal);
            return modulo;
        };
        ambiente.conexao = db.schema.params();
        ambiente.plano = &plano;
        ambiente.cria_janela = Janela_Manutencao;
        ambiente.limite_backup = [] { return 0; }; // no backup to look for here
    }
    void TearDown() override { platform::ui::ResetTermination(); }

    // Starts the program and, once its window is up and active, does antes, clicks Executar and
    // closes the window should it still be open, as the user would.
    int executa(const std::function<void()>& antes = [] {}) {
        QTimer::singleShot(0, [antes] {
            ASSERT_NE(frm_Mnt, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(frm_Mnt));
            antes();
            frm_Mnt->btbtn_Executar->click();
            if (frm_Mnt->isVisible())
                frm_Mnt->close();
        });
        return Manutencao(ambiente);
    }

    // Message 265 as the user reads it, for a failure of the fault plan's statement.
    void esperaFalhaDoPlano(const QString& mensagem_banco) {
        ASSERT_EQ(dialogs.shown.size(), 1);
        const QString texto = dialogs.shown[0].request.text;
        const QString inicio =
            QStringLiteral("Não foi possível realizar esta operação!\r\n") + Inicio_Falha;
        EXPECT_TRUE(texto.startsWith(inicio)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(mensagem_banco)) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\n\r\n") + Restauracao))
            << texto.toStdString();
        EXPECT_TRUE(dialogs.shown[0].visibleWindows.contains(QStringLiteral("frm_Mnt")));
        // The failed statement is the last one sent; step 08 never ran.
        ASSERT_FALSE(journal.entries().isEmpty());
        EXPECT_EQ(journal.entries().last().statement, Comando_Falha);
        EXPECT_TRUE(journal.statements().filter(QStringLiteral("TMP")).isEmpty());
        EXPECT_EQ(frm_Mnt, nullptr);
    }

    // The lock watch of the run, with a limit of one second and its notices kept.
    void vigia(const std::function<QStringList(QStringList)>& conexao = [](QStringList c) {
        return c;
    }) {
        ambiente.cria_vigia = [this, conexao](const QStringList& parametros,
                                              platform::db::JournalSink* diario) {
            return std::make_unique<Vigia_Bloqueio>(
                conexao(parametros), Prazos_Vigia{5000, 1000, 100}, diario,
                [this](const QString& aviso) { avisos.append(aviso); });
        };
    }

    QStringList avisosNoDiario() const {
        QStringList notas;
        for (const auto& nota : journal.notes())
            if (nota.kind == QLatin1String("AVISO"))
                notas.append(nota.fields.value(0));
        return notas;
    }

    ErpDatabase db;
    platform::db::StatementJournal journal;
    QStringList avisos;
    const Plano_Atualizacao plano = Plano_Falha();
    Ambiente_Manutencao ambiente;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(Falhas, BackendTerminatedInTheMiddleOfAStep) {
    SessaoBloqueadora outra(db.schema.name() + QStringLiteral(".PDT"),
                            SessaoBloqueadora::Entao::Termina_Quem_Espera);
    EXPECT_EQ(executa(), Saida_Execucao_Falhou);
    EXPECT_NE(outra.Quem_Esperou(), 0);
    esperaFalhaDoPlano(QStringLiteral("terminating connection due to administrator command"));
}

TEST_F(Falhas, StatementBlockedByAnotherSessionWaitsForTheLock) {
    int esperou = 0;
    {
        SessaoBloqueadora outra(db.schema.name() + QStringLiteral(".PDT"),
                                SessaoBloqueadora::Entao::Libera);
        EXPECT_EQ(executa(), Saida_Sucesso);
        esperou = outra.Quem_Esperou();
    }
    EXPECT_NE(esperou, 0);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.text, QStringLiteral("Operação realizada com sucesso!\r\n"));
    EXPECT_EQ(db.schema.scalar(QStringLiteral("select count(*) from pdt")), QStringLiteral("0"));
    EXPECT_TRUE(journal.statements().contains(Comando_Falha));
}

// The window says nothing while it waits; its one dialog names the holder.
TEST_F(Falhas, StatementPastTheLockLimitIsCancelledAndMessage265NamesTheHolder) {
    vigia();
    int titular = 0;
    bool continuou = false;
    {
        SessaoBloqueadora outra(db.schema.name() + QStringLiteral(".PDT"),
                                SessaoBloqueadora::Entao::Segura_Ate_Desistir);
        EXPECT_EQ(executa(), Saida_Execucao_Falhou);
        outra.Espera();
        titular = outra.Propria();
        continuou = outra.Continuou();
        EXPECT_NE(outra.Quem_Esperou(), 0);
    }
    // Only the run's statement was cancelled: the other session kept its lock.
    EXPECT_TRUE(continuou);
    esperaFalhaDoPlano(QStringLiteral("canceling statement due to user request"));
    const QString bloqueio = QStringLiteral("o bloqueio de PDT mantido por processo %1 "
                                            "\\(bloqueadora, cliente (local|desconhecido)\\)")
                                 .arg(titular);
    const QString texto = dialogs.shown.value(0).request.text;
    EXPECT_TRUE(
        QRegularExpression(
            QRegularExpression::escape(Inicio_Falha) +
            QStringLiteral("Instrução cancelada após aguardar \\d+ s %1\\.\r\n").arg(bloqueio))
            .match(texto)
            .hasMatch())
        << texto.toStdString();
    ASSERT_EQ(avisos.size(), 1) << avisos.join(u'\n').toStdString();
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^cancelando a instrução, que aguarda %1 há \\d+ s "
                                          "\\(limite de MANUTENCAO_BLOQUEIO_ESPERA: 1 s\\)$")
                               .arg(bloqueio))
            .match(avisos[0])
            .hasMatch())
        << avisos[0].toStdString();
    EXPECT_EQ(avisosNoDiario(), avisos);
    EXPECT_TRUE(journal.records().last().error.startsWith(QStringLiteral("Instrução cancelada")));
}

// Without its own connection the watch is off, said once, and a wait past its limit is waited
// out as before.
TEST_F(Falhas, WatchWithoutItsOwnConnectionLeavesTheRunAsBefore) {
    vigia([](QStringList parametros) {
        for (QString& parametro : parametros)
            if (parametro.startsWith(QStringLiteral("Port=")))
                parametro = QStringLiteral("Port=1");
        return parametros;
    });
    {
        SessaoBloqueadora outra(db.schema.name() + QStringLiteral(".PDT"),
                                SessaoBloqueadora::Entao::Libera, 2000ms);
        EXPECT_EQ(executa(), Saida_Sucesso);
        EXPECT_NE(outra.Quem_Esperou(), 0);
    }
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.text, QStringLiteral("Operação realizada com sucesso!\r\n"));
    ASSERT_EQ(avisos.size(), 1) << avisos.join(u'\n').toStdString();
    EXPECT_TRUE(avisos[0].startsWith(QStringLiteral("vigia de bloqueios desligada (")));
    EXPECT_TRUE(avisos[0].contains(QStringLiteral(".s.PGSQL.1")));
    EXPECT_TRUE(avisos[0].endsWith(QStringLiteral("); a atualização continua sem ela")));
    EXPECT_EQ(avisosNoDiario(), avisos);
}

// Oracle's inspector where V$SESSION is not there for the user, as to an owner without the grant:
// the watch says so once, naming the grant, and then tells only how long a long statement has run.
// A statement of 6 s that waits for no lock is said to be under way, never to wait for a lock nor
// to be freed from one, and is not cancelled past the limit; the inspector is asked no more.
TEST_F(Falhas, WatchThatCannotSeeTheLocksSaysSoOnceAndThenTellsOnlyTheTime) {
    class Inspetor_Contado : public platform::db::LockInspector {
    public:
        Inspetor_Contado(std::unique_ptr<LockInspector> inspetor, std::atomic<int>& perguntas)
            : inspetor_(std::move(inspetor)), perguntas_(perguntas) {}
        std::optional<platform::db::LockWait> Waiting(const QString& sessao) override {
            ++perguntas_;
            return inspetor_->Waiting(sessao);
        }
        QString Grant() const override { return inspetor_->Grant(); }

    private:
        std::unique_ptr<LockInspector> inspetor_;
        std::atomic<int>& perguntas_;
    };
    std::atomic<int> perguntas{0};
    ambiente.cria_vigia = [this, &perguntas](const QStringList& parametros,
                                             platform::db::JournalSink* diario) {
        return std::make_unique<Vigia_Bloqueio>(
            parametros, Prazos_Vigia{5000, 1000, 100}, diario,
            [this](const QString& aviso) { avisos.append(aviso); },
            [&perguntas](platform::db::Connection& propria) {
                return std::make_unique<Inspetor_Contado>(
                    platform::db::OracleBackend().MakeLockInspector(propria), perguntas);
            });
    };
    Plano_Atualizacao longa;
    longa.Liga(18).etapa_18.No_Passo(1, QStringLiteral("select pg_sleep(6)"));
    ambiente.plano = &longa;

    EXPECT_EQ(executa(), Saida_Sucesso);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.text, QStringLiteral("Operação realizada com sucesso!\r\n"));
    const QString sem_acesso =
        QStringLiteral("a vigia de bloqueios não pode ver os bloqueios das sessões (ERROR:  "
                       "relation \"v$session\" does not exist); dirá apenas há quanto tempo uma "
                       "instrução longa está em curso. Para que os veja: GRANT SELECT ON "
                       "V_$SESSION TO ") +
        db.schema.name().toUpper();
    EXPECT_EQ(avisos, (QStringList{sem_acesso, QStringLiteral("instrução em curso há 5 s")}));
    EXPECT_EQ(avisosNoDiario(), QStringList{sem_acesso});
    EXPECT_EQ(perguntas, 1);
    EXPECT_TRUE(journal.records().last().error.isEmpty());
}

// A request to stop that comes before the statement reaches the server finds nothing to cancel
// there: the watch asks again while the statement runs, so that it never waits on.
TEST(StopRequest, ArrivingBeforeTheStatementStillCancelsItOnceItRuns) {
    ErpDatabase db;
    platform::db::Connection conexao(QStringLiteral("FDConnection"));
    conexao.Params() = db.schema.params();
    Vigia_Bloqueio vigia(conexao.Params(), Prazos_Vigia{60000, 0, 100}, nullptr,
                         [](const QString&) {});
    conexao.SetWatch(&vigia);
    platform::db::Query consulta(conexao, QStringLiteral("fdqry_Atualiza"));
    // Without the watch's second ask, the server ends the wait after this instead.
    consulta.SQL().Add(QStringLiteral("set statement_timeout = '10s'"));
    consulta.ExecSQL();
    db.schema.exec(QStringLiteral("begin;lock table PDT in access exclusive mode"));
    vigia.Interrupt();
    consulta.SQL().Clear();
    consulta.SQL().Add(QStringLiteral("delete from PDT"));
    try {
        consulta.ExecSQL();
        ADD_FAILURE() << "the statement ran";
    } catch (const platform::db::DatabaseError& erro) {
        EXPECT_TRUE(erro.message().contains(QStringLiteral("user request"))) << erro.what();
    }
    db.schema.exec(QStringLiteral("commit"));
    conexao.SetWatch(nullptr);
}

TEST_F(Falhas, TableDroppedBetweenStartUpAndRun) {
    EXPECT_EQ(executa([this] { db.schema.exec(QStringLiteral("drop table PDT")); }),
              Saida_Execucao_Falhou);
    esperaFalhaDoPlano(QStringLiteral("relation \"pdt\" does not exist"));
}

// The steps went through; the new version cannot be recorded. The error is the database's, and
// the process does not end as a success would.
TEST_F(Falhas, VersionTableDroppedBetweenStartUpAndRun) {
    Plano_Atualizacao com_versao = Plano_Falha();
    com_versao.versao_futura = 16;
    com_versao.valida_atualiza_versao = true;
    ambiente.plano = &com_versao;
    EXPECT_EQ(executa([this] { db.schema.exec(QStringLiteral("drop table CFG")); }),
              Saida_Execucao_Falhou);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.kind, platform::dialogs::DialogKind::Error);
    EXPECT_TRUE(
        dialogs.shown[0].request.text.contains(QStringLiteral("relation \"cfg\" does not exist")))
        << dialogs.shown[0].request.text.toStdString();
    EXPECT_TRUE(journal.statements().last().startsWith(QStringLiteral("update CFG set VER_DAD")));
}

// The same faults on the program as a process of its own: it ends, with its error status, after
// the error dialog.
TEST_F(Falhas, TheProcessEndsWithItsErrorStatus) {
    const QTemporaryDir parado;
    struct Caso {
        const char* falha;
        bool cluster_parado;
        int saida;
        QString mensagem;
    };
    const Caso casos[] = {
        {"backend terminated", false, Saida_Execucao_Falhou,
         Inicio_Falha + QStringLiteral("FATAL:  terminating connection due to administrator "
                                       "command")},
        {"cluster stopped", true, Saida_Partida_Recusada,
         QStringLiteral("Ocorreu um erro desconhecido.\r\n\r\nContate  para resolver o "
                        "problema.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.falha);
        QStringList conexao = db.schema.params();
        if (caso.cluster_parado)
            for (QString& entrada : conexao)
                if (entrada.startsWith(QStringLiteral("Server=")))
                    entrada = QStringLiteral("Server=") + parado.path();
        std::optional<SessaoBloqueadora> outra;
        if (!caso.cluster_parado)
            outra.emplace(db.schema.name() + QStringLiteral(".PDT"),
                          SessaoBloqueadora::Entao::Termina_Quem_Espera);
        QProcess programa;
        auto ambiente_processo = QProcessEnvironment::systemEnvironment();
        ambiente_processo.insert(QStringLiteral("MANUTENCAO_CONEXAO"), conexao.join(u';'));
        ambiente_processo.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente_processo.insert(QStringLiteral("MANUTENCAO_BACKUP_HORAS"), QStringLiteral("0"));
        programa.setProcessEnvironment(ambiente_processo);
        programa.start(QStringLiteral(MANUTENCAO_PROGRAMA_FALHAS), {});
        ASSERT_TRUE(programa.waitForFinished(120000)) << "the program did not end";
        EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(programa.exitCode(), caso.saida);
        const QString saida = QString::fromUtf8(programa.readAllStandardOutput());
        EXPECT_TRUE(saida.contains(caso.mensagem)) << saida.toStdString();
    }
}
