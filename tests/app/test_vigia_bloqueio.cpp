// When the lock watch speaks and what it says; the watch against real locks is in the terminal
// and fault tests.
#include "app/Vigia_Bloqueio.h"
#include "platform/Exception.h"
#include "shared/Configuracao.h"
#include "tests/support/PinnedLocale.h"

#include <gtest/gtest.h>

namespace {

using Acao = Agenda_Espera::Acao;

// One expected answer: asked after esperou_ms milliseconds of waiting, the schedule must return
// acao.
struct Momento {
    qint64 esperou_ms;
    Acao acao;
};

// The schedule is taken by value, so each run starts fresh. The moments are fed in order because
// Decide keeps state between calls: 600000 cancels, then 600500 is Nada.
void Segue(Agenda_Espera agenda, const std::vector<Momento>& momentos) {
    for (const Momento& momento : momentos) {
        // Tags any failure with the elapsed time, so the failing moment can be told apart.
        SCOPED_TRACE(momento.esperou_ms);
        EXPECT_EQ(agenda.Decide(momento.esperou_ms), momento.acao);
    }
}

} // namespace

TEST(AgendaEspera, ReportsAtFiveTenTwentyFortySecondsThenEveryMinuteAndCancelsOnceAtTheLimit) {
    // Traced with the default deadlines. 10400 is past the 10 s notice, so it reports. 39000 falls
    // short of 40 s, so nothing. After a minute, 119000 is quiet and 120000 reports. 600000
    // cancels once, and the minute reports still go on afterwards, as at 660000.
    Segue(Agenda_Espera(Prazos_Vigia{}), {{4999, Acao::Nada},
                                          {5000, Acao::Avisa},
                                          {9999, Acao::Nada},
                                          {10400, Acao::Avisa},
                                          {20000, Acao::Avisa},
                                          {39000, Acao::Nada},
                                          {40000, Acao::Avisa},
                                          {59999, Acao::Nada},
                                          {60000, Acao::Avisa},
                                          {119000, Acao::Nada},
                                          {120000, Acao::Avisa},
                                          {179999, Acao::Nada},
                                          {600000, Acao::Cancela},
                                          {600500, Acao::Nada},
                                          {660000, Acao::Avisa}});
}

// The second field of Prazos_Vigia is the limit in milliseconds; 0 turns cancelling off.
TEST(AgendaEspera, EdgesOfTheLimit) {
    // Seen first late: one report, and the schedule goes on from there.
    Segue(Agenda_Espera(Prazos_Vigia{}),
          {{45000, Acao::Avisa}, {50000, Acao::Nada}, {60000, Acao::Avisa}});
    // Limit 0: reported for ever, never cancelled.
    Segue(Agenda_Espera(Prazos_Vigia{5000, 0, 500}),
          {{600000, Acao::Avisa}, {3600000, Acao::Avisa}, {3600001, Acao::Nada}});
    // A limit shorter than the first notice cancels before any report.
    Segue(Agenda_Espera(Prazos_Vigia{5000, 2000, 500}),
          {{1999, Acao::Nada}, {2000, Acao::Cancela}, {4000, Acao::Nada}, {5000, Acao::Avisa}});
}

TEST(VigiaBloqueio, DurationsAndHoldersAsTheOperatorReadsThem) {
    EXPECT_EQ(Duracao(0), "0 s");
    // Seconds are truncated, not rounded: 5999 ms gives 5 s.
    EXPECT_EQ(Duracao(5999), "5 s");
    EXPECT_EQ(Duracao(60000), "1 min");
    // 125400 ms is 2 min 5.4 s, and the 0.4 s is dropped.
    EXPECT_EQ(Duracao(125400), "2 min 5 s");
    {
        // Grouped as every count the terminal prints.
        PinnedLocale locale("pt_BR");
        // 60000 * 1500 + 7000 ms is 1500 min 7 s; the pt_BR locale groups thousands with a dot.
        EXPECT_EQ(Duracao(60000LL * 1500 + 7000), "1.500 min 7 s");
    }

    platform::db::LockWait espera;
    espera.table = QStringLiteral("ROM");
    espera.holders = {{"4242", "psql", "local"}};
    // Without pinning the table and holder, the text names both.
    EXPECT_EQ(Descreve_Bloqueio(espera),
              "o bloqueio de ROM mantido por processo 4242 (psql, cliente local)");
    // What a plain user may not read of another user's session, and a lock without a table.
    espera.table.clear();
    // Empty program or client fields each read as desconhecido, and several holders are joined
    // with "e".
    espera.holders = {{"17", "", ""}, {"18", "Vindara.exe", "10.0.0.7"}};
    EXPECT_EQ(Descreve_Bloqueio(espera),
              "o bloqueio mantido por processo 17 (programa desconhecido, cliente desconhecido) "
              "e processo 18 (Vindara.exe, cliente 10.0.0.7)");
    espera.table = QStringLiteral("FIL");
    espera.holders.clear();
    // With no holders known, the holder itself is desconhecido.
    EXPECT_EQ(Descreve_Bloqueio(espera), "o bloqueio de FIL mantido por desconhecido");
}

TEST(VigiaBloqueio, LimitSettingIsWholeSecondsFromZero) {
    struct Caso {
        const char* valor;
        int segundos; // -1: refused
    };
    // An empty value gives the default of 600 s. Words, negatives, fractions and an oversized
    // number are all refused.
    for (const Caso& caso : {Caso{"", 600}, Caso{"0", 0}, Caso{"30", 30}, Caso{"dez", -1},
                             Caso{"-1", -1}, Caso{"2.5", -1}, Caso{"99999999999", -1}}) {
        SCOPED_TRACE(caso.valor);
        // Set in this process's environment, which Espera_Maxima_Bloqueio reads on each call.
        qputenv("MANUTENCAO_BLOQUEIO_ESPERA", caso.valor);
        if (caso.segundos >= 0) {
            EXPECT_EQ(Espera_Maxima_Bloqueio(), caso.segundos);
            continue;
        }
        try {
            Espera_Maxima_Bloqueio();
            ADD_FAILURE() << "accepted";
        } catch (const platform::Exception& erro) {
            // The message opens with the variable and the quoted value; only that start is
            // checked.
            EXPECT_TRUE(erro.message().startsWith(
                QStringLiteral("MANUTENCAO_BLOQUEIO_ESPERA inválido: '%1'").arg(caso.valor)))
                << erro.what();
        }
    }
    // Unset so that later tests in the same process see the default.
    qunsetenv("MANUTENCAO_BLOQUEIO_ESPERA");
}
