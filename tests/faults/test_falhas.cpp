// Faults forced on the real database while the program runs: every one ends in the error path
// with the database's own message, never in a crash, a hang or a success.

#include "app/Manutencao.h"
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "platform/ui/Application.h"
#include "shared/Criptografa.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "update/Atualizacao.h"
#include "update/Identidade.h"
#include "update/Mnt.h"

#include <QSqlError>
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

const QString Legenda_07 = QStringLiteral("07 - CRIA/PREENCHE CAMPO NO FINAL");
const QString Cria_Campo = QStringLiteral("alter table PDT add PSO_EMB NUMBER (10,2)");
const QString Restauracao = QStringLiteral(
    "Restauração da base de dados necessária\r\nContate o suporte técnico para instruções");

// Another session, in a thread of its own: it locks a table and, once the tool's backend waits
// for that lock, either ends that backend or lets the lock go. It gives up after a minute.
class SessaoBloqueadora {
public:
    enum class Entao { Termina_Quem_Espera, Libera };

    SessaoBloqueadora(const QString& tabela, Entao entao) {
        std::promise<void> travou;
        auto pronta = travou.get_future();
        thread_ = std::thread([this, tabela, entao, travou = std::move(travou)]() mutable {
            trabalha(tabela, entao, travou);
        });
        pronta.wait();
    }
    ~SessaoBloqueadora() { thread_.join(); }

    // The backend seen waiting for the lock (0 while none was).
    int Quem_Esperou() const { return esperou_; }

private:
    void trabalha(const QString& tabela, Entao entao, std::promise<void>& travou) {
        const QString nome = QStringLiteral("bloqueadora");
        {
            QSqlDatabase db = OpenClusterSession(nome);
            QSqlQuery q(db);
            const auto escalar = [&q](const QString& comando) {
                if (!q.exec(comando))
                    ADD_FAILURE() << comando.toStdString() << ": "
                                  << q.lastError().text().toStdString();
                return q.next() ? q.value(0).toInt() : 0;
            };
            escalar(QStringLiteral("begin"));
            escalar(QStringLiteral("lock table %1 in access exclusive mode").arg(tabela));
            const int propria = escalar(QStringLiteral("select pg_backend_pid()"));
            travou.set_value();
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
            escalar(QStringLiteral("rollback"));
        }
        QSqlDatabase::removeDatabase(nome);
    }

    std::thread thread_;
    std::atomic<int> esperou_{0};
};

// The program as the administrator starts it, on an installation in the test database, with a
// build whose step 07 adds a column to PDT in pass 40 and whose step 08 would rebuild PDT.
class Falhas : public ::testing::Test {
protected:
    void SetUp() override {
        Reinicia_Estado_Inicio();
        Reinicia_Estado_Atualizacao();
        Reinicia_Identidade();
        platform::ui::ResetTermination();
        db.load(QStringLiteral("insert into FIL (COD, NME, SGL) values (1, 'Pomar_Coxilha_Fria', "
                               "'PCF');insert into CFG values ('") +
                Criptografa("C", "15", Chave) + QStringLiteral("')"));
        plano.Liga(7).Liga(8);
        plano.etapa_07.No_Passo(40, {"PDT", "PSO_EMB", "NUMBER", "10,2", ""});
        plano.etapa_08.No_Passo(
            1, {"PDT", "FIL_COD NUMBER(3), COD NUMBER(6)", "FIL_COD, COD", "FIL_COD, COD"});
        ambiente.executavel = QStringLiteral("C:\\Vindara\\manutencao.exe");
        ambiente.leitor_serial = [](const QString&) { return std::optional<std::uint32_t>(1); };
        ambiente.cria_dm = [this] {
            auto modulo = std::make_unique<Tdm>();
            modulo->FDConnection.SetJournal(&journal);
            return modulo;
        };
        ambiente.conexao = db.schema.params();
        ambiente.plano = &plano;
    }
    void TearDown() override { platform::ui::ResetTermination(); }

    // Starts the program and, once its window is up and active, does antes and clicks Executar.
    int executa(const std::function<void()>& antes = [] {}) {
        QTimer::singleShot(0, [antes] {
            ASSERT_NE(frm_Mnt, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(frm_Mnt));
            antes();
            frm_Mnt->btbtn_Executar->click();
        });
        return Manutencao(ambiente);
    }

    // Message 265 as the user reads it, for a failure of step 07 in pass 40.
    void esperaFalhaNoPasso40(const QString& mensagem_banco) {
        ASSERT_EQ(dialogs.shown.size(), 1);
        const QString texto = dialogs.shown[0].request.text;
        const QString inicio = QStringLiteral("Não foi possível realizar esta operação!\r\n\r\n") +
                               Legenda_07 + QStringLiteral("\r\n\r\ni = 40\r\n\r\n");
        EXPECT_TRUE(texto.startsWith(inicio)) << texto.toStdString();
        EXPECT_TRUE(texto.contains(mensagem_banco)) << texto.toStdString();
        EXPECT_TRUE(texto.endsWith(QStringLiteral("\r\n\r\n") + Restauracao))
            << texto.toStdString();
        EXPECT_TRUE(dialogs.shown[0].visibleWindows.contains(QStringLiteral("frm_Mnt")));
        // The failed statement is the last one sent; step 08 never ran.
        ASSERT_FALSE(journal.entries().isEmpty());
        EXPECT_EQ(journal.entries().last().statement, Cria_Campo);
        EXPECT_TRUE(journal.statements().filter(QStringLiteral("TMP")).isEmpty());
        EXPECT_EQ(frm_Mnt, nullptr);
    }

    ErpDatabase db;
    platform::db::StatementJournal journal;
    Plano_Atualizacao plano;
    Ambiente_Manutencao ambiente;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(Falhas, BackendTerminatedInTheMiddleOfAStep) {
    SessaoBloqueadora outra(db.schema.name() + QStringLiteral(".PDT"),
                            SessaoBloqueadora::Entao::Termina_Quem_Espera);
    EXPECT_EQ(executa(), Saida_Execucao_Falhou);
    EXPECT_NE(outra.Quem_Esperou(), 0);
    esperaFalhaNoPasso40(QStringLiteral("terminating connection due to administrator command"));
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
    EXPECT_TRUE(journal.statements().contains(Cria_Campo));
}

TEST_F(Falhas, TableDroppedBetweenStartUpAndRun) {
    EXPECT_EQ(executa([this] { db.schema.exec(QStringLiteral("drop table PDT")); }),
              Saida_Execucao_Falhou);
    esperaFalhaNoPasso40(QStringLiteral("relation \"pdt\" does not exist"));
}

TEST_F(Falhas, ClusterStoppedBeforeStartUp) {
    // A cluster that is not running leaves no socket behind: its folder is empty.
    const QTemporaryDir parado;
    QStringList conexao = db.schema.params();
    for (QString& entrada : conexao)
        if (entrada.startsWith(QStringLiteral("Server=")))
            entrada = QStringLiteral("Server=") + parado.path();
    ambiente.conexao = conexao;
    EXPECT_EQ(Manutencao(ambiente), Saida_Partida_Recusada);
    EXPECT_TRUE(Err_Des);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.text,
              QStringLiteral("Ocorreu um erro desconhecido.\r\n\r\nContate  para resolver o "
                             "problema."));
    EXPECT_FALSE(dialogs.shown[0].visibleWindows.contains(QStringLiteral("frm_Mnt")));
    EXPECT_TRUE(platform::ui::Terminated());
}
