/*
 * Tests the order and reporting of an update run with the steps' bodies replaced by test code.
 * ScriptedRun overrides the per-step hook: it records every step reached, runs a scripted body
 * inside the real step frame, and hands any other step to the real one. A RecordingView captures
 * gauges, notices, messages and step events. Each test compares these with the expected outcome of
 * a success, a database error, another exception, a recorded failure, a nested run or a stop
 * request.
 */
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "platform/db/DatabaseError.h"
#include "tests/support/RecordingView.h"
#include "update/Atualizacao.h"

#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <stdexcept>

namespace {

// Closing text of every failure message, also left as the view's notice.
const QString Restauracao = QStringLiteral(
    "Restauração da base de dados necessária\r\nContate o suporte técnico para instruções");

// A run whose steps are scripted by the test: each switched-on step runs the given body in the
// real step frame; every call of a step is recorded.
class ScriptedRun : public Atualizacao {
public:
    using Atualizacao::Atualizacao;

    std::map<int, Corpo_Etapa> bodies;
    QVector<int> called;

protected:
    // Steps with a body go through Quadro_Etapa, so the passes, gauges and error handling are the
    // program's own; only the pass body belongs to the test.
    void Etapa(int numero) override {
        called.append(numero);
        const auto body = bodies.find(numero);
        if (body == bodies.end())
            Atualizacao::Etapa(numero);
        else
            Quadro_Etapa(numero, body->second);
    }
};

class RunSequence : public ::testing::Test {
protected:
    // Process-wide state left by earlier runs is reset so that each test starts as a fresh process
    // would.
    void SetUp() override {
        Reinicia_Estado_Inicio();
        Reinicia_Estado_Atualizacao();
    }

    RecordingView view;
    Tdm dados;
};

} // namespace

// All 22 steps are reached even though none is on; success shows message 261, and input is blocked
// once and then released.
TEST_F(RunSequence, EveryStepOffFillsTheTotalGaugeAndReportsSuccess) {
    Plano_Atualizacao plano;
    ScriptedRun run(view, dados, plano);
    EXPECT_TRUE(run.Executa());

    EXPECT_EQ(run.called.size(), 22);
    EXPECT_FALSE(run.Erro);
    EXPECT_TRUE(view.steps.isEmpty()); // a switched-off step shows nothing
    EXPECT_EQ(view.partial.Progress(), 0);
    EXPECT_EQ(view.total.Progress(), 22);
    EXPECT_EQ(view.total.PercentDone(), 100);
    EXPECT_EQ(view.notices, (QStringList{"Atualização em andamento.\r\nPor favor, aguarde...",
                                         "Operação finalizada\r\nAtualização sem erros"}));
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_EQ(view.messages[0].number, 261);
    EXPECT_EQ(view.messages[0].extra, QString());
    EXPECT_EQ(view.blocks, (QVector<bool>{true, false}));
    EXPECT_FALSE(dados.FDConnection.Connected());
}

TEST_F(RunSequence, SupportMachineNeverBlocksInput) {
    Maq_Sup = true;
    Plano_Atualizacao plano;
    ScriptedRun run(view, dados, plano);
    run.Executa();
    EXPECT_EQ(view.blocks, QVector<bool>{false});
}

// Step 9 throws in pass 50. Step 10 is never reached, and Num_Err joins the pass and the database
// text with a blank line. Message 265 names the step, the pass and the error before the
// restoration text.
TEST_F(RunSequence, StepFailingInPass50StopsTheRunAndNamesStepPassAndMessage) {
    Plano_Atualizacao plano;
    plano.Liga(9).Liga(10);
    ScriptedRun run(view, dados, plano);
    int passes = 0;
    run.bodies[9] = [&](int passo) {
        ++passes;
        if (passo == 50)
            throw platform::db::DatabaseError(
                QStringLiteral("ORA-00942: table or view does not exist"));
    };
    run.Executa();

    EXPECT_EQ(run.called, (QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(passes, 50);
    EXPECT_TRUE(run.Erro);
    EXPECT_EQ(run.Num_Err, QStringLiteral("50\r\n\r\nORA-00942: table or view does not exist"));
    EXPECT_EQ(view.partial.Progress(), 50);
    EXPECT_EQ(view.total.Progress(), 1); // the failed step still counts once
    EXPECT_EQ(view.processed, 50);
    ASSERT_EQ(view.messages.size(), 1);
    EXPECT_EQ(view.messages[0].number, 265);
    EXPECT_EQ(view.messages[0].extra,
              QStringLiteral("\r\n09 - PREENCHE CAMPO\r\n\r\ni = 50\r\n\r\n"
                             "ORA-00942: table or view does not exist\r\n\r\n") +
                  Restauracao);
    EXPECT_EQ(view.notice, Restauracao);
}

// Step 13 has no scripted body, so the real step runs; the partial gauge and ProcessMessages both
// reach 100.
TEST_F(RunSequence, SwitchedOnStepRunsAHundredPassesOnTheFrame) {
    Plano_Atualizacao plano;
    plano.Liga(13);
    ScriptedRun run(view, dados, plano);
    run.Executa();
    EXPECT_EQ(view.steps, QStringList{"13 - EXCLUI REGISTRO"});
    EXPECT_EQ(view.partial.Progress(), 100);
    EXPECT_EQ(view.processed, 100);
    EXPECT_EQ(view.messages[0].number, 261);
}

// A non-database exception escapes the frame: no pass number precedes the text, "i = " stays
// empty, the total gauge stays 0, and input is still released.
TEST_F(RunSequence, ExceptionEscapingTheFrameIsAppendedAfterALineBreak) {
    Plano_Atualizacao plano;
    plano.Liga(3).Liga(4);
    ScriptedRun run(view, dados, plano);
    run.bodies[3] = [](int passo) {
        if (passo == 2)
            throw std::runtime_error("out of memory");
    };
    run.Executa();
    EXPECT_EQ(run.called, (QVector<int>{1, 2, 3}));
    EXPECT_TRUE(run.Erro);
    EXPECT_EQ(run.Num_Err, QStringLiteral("\r\nout of memory"));
    EXPECT_EQ(view.total.Progress(), 0); // the frame did not finish
    EXPECT_EQ(view.messages[0].extra,
              QStringLiteral("\r\n03 - RENOMEIA CAMPO\r\n\r\ni = \r\nout of memory\r\n\r\n") +
                  Restauracao);
    EXPECT_EQ(view.blocks.last(), false);
}

// The view learns where each step begins and ends, and the pass a failed step failed in: whether
// the step threw or, as step 06 does, recorded its failure and went on with its passes.
TEST_F(RunSequence, FrameTellsTheViewEachStepsEndAndThePassItFailedIn) {
    // Each case is the body of step 06, which is followed by step 07 with an empty body.
    struct Case {
        const char* name;
        std::function<void(Atualizacao& run, int passo)> body;
        QString ended;
    };
    for (const Case& c : {
             Case{"every pass", [](Atualizacao&, int) {}, "ended in 100, done"},
             Case{"database error",
                  [](Atualizacao&, int passo) {
                      if (passo == 50)
                          throw platform::db::DatabaseError(QStringLiteral("ORA-00054"));
                  },
                  "ended in 50, failed"},
             Case{"escaping exception",
                  [](Atualizacao&, int passo) {
                      if (passo == 2)
                          throw std::runtime_error("out of memory");
                  },
                  "ended in 2, failed"},
             Case{"failure recorded",
                  [](Atualizacao&run, int passo) {
                      // Setting Erro without throwing ends the step after pass 3 and marks it
                      // failed.
                      if (passo == 3)
                          run.Erro = true;
                  },
                  "ended in 3, failed"},
         }) {
        SCOPED_TRACE(c.name);
        RecordingView seen;
        Plano_Atualizacao plano;
        plano.Liga(6).Liga(7);
        ScriptedRun run(seen, dados, plano);
        run.bodies[6] = [&](int passo) { c.body(run, passo); };
        run.bodies[7] = [](int) {};
        run.Executa();
        QStringList events{"started 06 - CRIA SEQUÊNCIA", c.ended};
        // Step 07 runs only when step 06 did not fail.
        if (!run.Erro)
            events << "started 07 - CRIA/PREENCHE CAMPO NO FINAL"
                   << "ended in 100, done";
        EXPECT_EQ(seen.stepEvents, events);
    }
}

TEST_F(RunSequence, ASecondRunNeverStarts) {
    Plano_Atualizacao plano;
    plano.Liga(1);
    ScriptedRun run(view, dados, plano);
    bool nested = true;
    // Executa called from inside step 1 returns false at once, and the outer run shows only one
    // outcome message.
    run.bodies[1] = [&](int passo) {
        if (passo == 1)
            nested = run.Executa();
    };
    EXPECT_TRUE(run.Executa());
    EXPECT_FALSE(nested);
    EXPECT_EQ(view.messages.size(), 1);
    EXPECT_FALSE(run.Em_Andamento());
    EXPECT_FALSE(run.Executa()); // a window serves one run only
    EXPECT_EQ(view.messages.size(), 1);
}

// The distributed plan has only step 9 on, with the logged-in users check and version validation
// off and no future version.
TEST(ShippedBuild, SwitchesOnStep09AndNothingElse) {
    const Plano_Atualizacao& plano = Plano_Distribuido();
    for (int etapa = 1; etapa <= Plano_Atualizacao::Numero_Etapas; ++etapa)
        EXPECT_EQ(plano.Ligada(etapa), etapa == 9) << etapa;
    EXPECT_FALSE(plano.testa_usuarios_logados);
    EXPECT_FALSE(plano.valida_atualiza_versao);
    EXPECT_EQ(plano.versao_futura, 0);
}

// A request to stop the process stops the steps, not the dialog that tells the outcome: there a
// signal ends the program as it always did (a run ended by the desktop must not wait on it).
TEST_F(RunSequence, StopRequestsAreHeldForTheStepsAndNotForTheOutcomesDialog) {
    // Reads the current SIGTERM handler without changing it, because no new action is passed.
    const auto handler = [] {
        struct sigaction now = {};
        sigaction(SIGTERM, nullptr, &now);
        return now.sa_handler;
    };
    // Records the handler at the moment the outcome message is shown.
    struct DialogView : RecordingView {
        std::function<void()> onMessage;
        std::uint16_t ShowMessage(std::uint16_t number, const QString& extra) override {
            onMessage();
            return RecordingView::ShowMessage(number, extra);
        }
    } dialogView;
    void (*before)(int) = handler();
    void (*duringStep)(int) = nullptr;
    void (*duringDialog)(int) = nullptr;
    dialogView.onMessage = [&] { duringDialog = handler(); };
    Plano_Atualizacao plano;
    plano.Liga(9);
    ScriptedRun run(dialogView, dados, plano);
    run.bodies[9] = [&](int) { duringStep = handler(); };
    ASSERT_TRUE(run.Executa());
    // The run installs its own handler for the steps and restores the earlier one before the
    // outcome dialog; with no signal sent, the run is not marked interrupted.
    EXPECT_NE(duringStep, before);
    EXPECT_EQ(duringDialog, before);
    EXPECT_EQ(handler(), before);
    EXPECT_FALSE(run.Interrompida());
}
