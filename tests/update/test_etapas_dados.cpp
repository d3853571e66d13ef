/*
 * Runs update step 9 on seeded romaneios, labels, products and ticket-order write-offs, and checks
 * both the data it corrects and the statements it sends. The journal shows seven fixed updates
 * sent through fdqry_Atualiza, one balance query through fdqry_Funcao, and then one update for
 * each romaneio whose stored stock differs from its entries minus its write-offs. Helpers insert
 * romaneio rows with raw SQL values and read them back as space-separated text. Other tests cover
 * unknown balances, failure in pass 50 on four kinds of broken database, and the text round trip
 * the balance updates depend on.
 */
#include "tests/support/StepTest.h"

#include <gtest/gtest.h>

namespace {

// Products: 1 in kilos with a unit weight it should not have, 2 and 3 boxes with a unit weight
// (with and without PSO_AGR), 4 without a unit weight.
const QString Produtos = QStringLiteral(
    "insert into PDT (FIL_COD, COD, NME, TPO_COD, UND_SGL, PSO_COD, PSO_LIQ, PSO_AGR) values "
    "(1, 1, 'Gala granel', 2, 'kg', 3, 1, null);"
    "insert into PDT (FIL_COD, COD, NME, TPO_COD, UND_SGL, PSO_COD, PSO_LIQ, PSO_AGR) values "
    "(1, 2, 'Fuji cx 18', 7, 'cx', 1, 18, 1.2);"
    "insert into PDT (FIL_COD, COD, NME, TPO_COD, UND_SGL, PSO_COD, PSO_LIQ, PSO_AGR) values "
    "(1, 3, 'Pera cx 10', 7, 'cx', 1, 10, null);"
    "insert into PDT (FIL_COD, COD, NME, TPO_COD, UND_SGL, PSO_COD, PSO_LIQ, PSO_AGR) values "
    "(1, 4, 'Avulso', 7, 'un', null, null, null)");

// Builds one ROM insert. The six quantity and weight arguments go into the SQL unquoted, so "null"
// becomes a SQL NULL and decimals are taken as written. The multi-argument arg fills %3 to %8 in
// one pass.
QString romaneio(int fil, int num, const char* qde, const char* liq, const char* bru,
                 const char* entQde, const char* entLiq, const char* entBru) {
    return QStringLiteral("insert into ROM (FIL_COD, NUM, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, "
                          "ENT_PSO_LIQ, ENT_PSO_BRU) values (%1, %2, %3, %4, %5, %6, %7, %8);")
        .arg(fil)
        .arg(num)
        .arg(qde, liq, bru, entQde, entLiq, entBru);
}

class DataStep : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        // The failure test hands this same plano to Atualizacao and calls Executa with no step
        // number, so the plan must already name step 9 by then.
        plano.Liga(9);
    }

    // concat_ws drops nulls, so a row with all three values null reads as empty text; numbers come
    // back with three decimals, as in 60.000.
    QString romaneioRow(int fil, int num) const {
        return scalar(QStringLiteral("select concat_ws(' ', QDE, PSO_LIQ, PSO_BRU) from ROM where "
                                     "FIL_COD = %1 and NUM = %2")
                          .arg(fil)
                          .arg(num));
    }
};

} // namespace

TEST_F(DataStep, CorrectsRomaneiosFromTheirEntriesAndWriteOffs) {
    db.load(Produtos);
    db.load(
        // consistent
        romaneio(1, 10, "60", "1080", "1152", "100", "1800", "1920") +
        "insert into ROM_BXA (ROM_NUM, SEQ, QDE, PSO_LIQ, PSO_BRU) values (10, 1, 40, 720, 768);" +
        // negative stock; entry minus both kinds of write-off is positive
        romaneio(1, 11, "-4", "-72", "-76.8", "80", "1440", "1536") +
        "insert into ROM_BXA (ROM_NUM, SEQ, QDE, PSO_LIQ, PSO_BRU) values (11, 1, 60, 1080, 1152);"
        "insert into PDT_PED_ITE_BXA (FIL_COD, PED_NUM, SEQ, PDT_COD, NUM, QDE, PSO_LIQ, PSO_BRU) "
        "values (1, 900, 1, 3, 11, 16, 160, 160);" +
        // no stock but weight left, stock unknown
        romaneio(1, 12, "0", "35.5", "38", "50", "500", "540") +
        "insert into ROM_BXA (ROM_NUM, SEQ, QDE, PSO_LIQ, PSO_BRU) values (12, 1, 50, 500, 540);" +
        romaneio(1, 13, "null", "null", "null", "20", "200", "216") +
        // stock with wrong weights: both, and only the gross one
        romaneio(1, 14, "10", "50", "60", "20", "200", "220") +
        romaneio(1, 15, "10", "100", "999", "20", "200", "220") +
        // stock without entry quantity: left alone, never divided by
        romaneio(1, 16, "5", "7", "8", "0", "0", "0") +
        // fractional and negative balances, and another branch
        romaneio(1, 20, "-2.5", "-1.25", "-1.5", "10.5", "105.25", "110.125") +
        "insert into ROM_BXA (ROM_NUM, SEQ, QDE, PSO_LIQ, PSO_BRU) values (20, 1, 3.25, 32.5, "
        "34.125);" +
        romaneio(1, 21, "-1", "-10", "-10.5", "2", "20", "21") +
        "insert into ROM_BXA (ROM_NUM, SEQ, QDE, PSO_LIQ, PSO_BRU) values (21, 1, 5, 50, 52.5);" +
        romaneio(2, 9, "-1", "-10", "-11", "5", "50", "55") +
        "insert into ROM_BXA (ROM_NUM, SEQ, QDE, PSO_LIQ, PSO_BRU) values (9, 1, 3, 30, 33);"
        // labels: no quantity, weight without quantity, consistent
        "insert into ETQ (FIL_COD, NUM, QDE, PSO) values (1, 1, null, 5);"
        "insert into ETQ (FIL_COD, NUM, QDE, PSO) values (1, 2, 0, 3.5);"
        "insert into ETQ (FIL_COD, NUM, QDE, PSO) values (1, 3, 2, 36)");
    run(9);
    ASSERT_FALSE(erro) << num_err.toStdString();

    const auto& entries = db.journal.entries();
    // Seven fixed corrections, the balance query, and four balance updates, for romaneios 11, 20
    // and 21 and branch 2's romaneio 9. Romaneio 10 already matches 100 - 40 = 60 and gets no
    // update.
    ASSERT_EQ(entries.size(), 12);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(entries[i].query, "fdqry_Atualiza") << i;
    EXPECT_TRUE(entries[0].statement.startsWith("update PDT set PSO_COD=null"));
    // Only romaneios with positive stock are rescaled from their entry. Romaneio 14 gets 10 ×
    // 200/20 = 100 and 10 × 220/20 = 110, and romaneio 15, whose net weight already fits, still
    // has its gross weight changed from 999 to 110. NULLIF turns a zero entry quantity into null,
    // which makes the comparison unknown, so romaneio 16 is left alone rather than divided by
    // zero.
    EXPECT_EQ(entries[5].statement,
              "update ROM set PSO_LIQ=QDE*(ENT_PSO_LIQ/NULLIF(ENT_QDE, 0)), "
              "PSO_BRU=QDE*(ENT_PSO_BRU/NULLIF(ENT_QDE, 0)) where QDE > 0 and ((PSO_LIQ <> "
              "QDE*(ENT_PSO_LIQ/NULLIF(ENT_QDE, 0))) or (PSO_BRU <> "
              "QDE*(ENT_PSO_BRU/NULLIF(ENT_QDE, 0))))");
    EXPECT_TRUE(entries[6].statement.startsWith("UPDATE ( SELECT bxa.PSO_LIQ AS old_PSO_LIQ"));
    EXPECT_EQ(entries[7].query, "fdqry_Funcao");
    EXPECT_TRUE(entries[7].statement.startsWith("select FIL_COD, NUM, sum(ENT_QDE) - "));
    // Values are sent quoted, with three decimals. Romaneio 11: entry 80/1440/1536 minus write-off
    // 60/1080/1152 and ticket write-off 16/160/160 gives 4/200/224. Romaneio 20: 10.5 - 3.25 =
    // 7.25, 105.25 - 32.5 = 72.75 and 110.125 - 34.125 = 76. Romaneio 21 goes further negative: 2
    // - 5 = -3.
    const QStringList updates{
        "update ROM set    QDE     = '4.000',        PSO_LIQ = '200.000',        PSO_BRU = "
        "'224.000'where  FIL_COD = '1' and        NUM     = '11'",
        "update ROM set    QDE     = '7.250',        PSO_LIQ = '72.750',        PSO_BRU = "
        "'76.000'where  FIL_COD = '1' and        NUM     = '20'",
        "update ROM set    QDE     = '-3.000',        PSO_LIQ = '-30.000',        PSO_BRU = "
        "'-31.500'where  FIL_COD = '1' and        NUM     = '21'",
        "update ROM set    QDE     = '2.000',        PSO_LIQ = '20.000',        PSO_BRU = "
        "'22.000'where  FIL_COD = '2' and        NUM     = '9'"};
    for (int i = 0; i < updates.size(); ++i) {
        EXPECT_EQ(entries[8 + i].query, "fdqry_Atualiza");
        EXPECT_EQ(entries[8 + i].statement, updates[i]);
    }

    // Romaneios 12 and 13 end as zeros although no balance update names them, so one of the seven
    // fixed corrections settles them.
    const std::tuple<int, int, const char*> romaneios[] = {
        {1, 10, "60.000 1080.000 1152.000"}, {1, 11, "4.000 200.000 224.000"},
        {1, 12, "0.000 0.000 0.000"},        {1, 13, "0.000 0.000 0.000"},
        {1, 14, "10.000 100.000 110.000"},   {1, 15, "10.000 100.000 110.000"},
        {1, 16, "5.000 7.000 8.000"},        {1, 20, "7.250 72.750 76.000"},
        {1, 21, "-3.000 -30.000 -31.500"},   {2, 9, "2.000 20.000 22.000"},
    };
    for (const auto& [fil, num, expected] : romaneios)
        EXPECT_EQ(romaneioRow(fil, num), expected) << fil << '/' << num;
    // Labels with a null or zero quantity lose their weight; label 3 keeps its values.
    EXPECT_EQ(
        scalar("select string_agg(concat_ws(' ', NUM, QDE, PSO), ', ' order by NUM) from ETQ"),
        "1 0.000 0.000, 2 0.000 0.000, 3 2.000 36.000");
    // Product 1 is measured in kg, and both its PSO_COD and PSO_LIQ become null, leaving only the
    // x.
    EXPECT_EQ(scalar("select concat_ws(' ', PSO_COD, PSO_LIQ, 'x') from PDT where COD = 1"), "x");
    EXPECT_EQ(view.messages.last().number, 261);
}

// The join-view update on PostgreSQL leaves what Oracle's would: the unit weight (plus PSO_AGR for
// the gross weight) times the quantity, the quantity itself without a unit weight, and rows whose
// net weight already fits or is unknown as they were.
TEST_F(DataStep, TicketOrderWriteOffsTakeTheProductsUnitWeights) {
    struct Case {
        int pdt;
        const char *qde, *liq, *bru, *expected;
    };
    // Product 2 has unit weight 18 and PSO_AGR 1.2, so 10 units give 180 net and 10 × 19.2 = 192
    // gross, while product 3 gives 3 × 10 = 30 for both. Product 4 has no unit weight, so both
    // weights become the quantity unless the net weight already equals it; with quantity 4 and net
    // 4, the gross 99 then stays. Product 1 behaves like product 4 once the first correction
    // removes its unit weight.
    const Case cases[] = {
        {2, "10", "100", "100", "180.000 192.000"}, // unit weight and PSO_AGR
        {3, "3", "1", "1", "30.000 30.000"},        // unit weight, no PSO_AGR
        {4, "7", "5", "9", "7.000 7.000"},          // no unit weight
        {4, "4", "4", "99", "4.000 99.000"},        // no unit weight, net weight fits
        {2, "2", "null", "null", ""},               // unknown weights
        {2, "1", "18", "5", "18.000 5.000"},        // net weight fits, gross does not
        {1, "12.5", "3", "4", "12.500 12.500"},     // unit weight removed by the first correction
        {3, "2.5", "1", "1", "25.000 25.000"},      // fractional quantity
    };
    db.load(Produtos);
    // Each write-off has NUM null and SEQ equal to its case index, which is how it is read back
    // below.
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        db.load(QStringLiteral("insert into PDT_PED_ITE_BXA (FIL_COD, PED_NUM, SEQ, PDT_COD, NUM, "
                               "QDE, PSO_LIQ, PSO_BRU) values (1, 1, %1, %2, null, %3, %4, %5)")
                    .arg(i)
                    .arg(cases[i].pdt)
                    .arg(cases[i].qde, cases[i].liq, cases[i].bru));
    run(9);
    ASSERT_FALSE(erro) << num_err.toStdString();
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        EXPECT_EQ(scalar(QStringLiteral("select concat_ws(' ', PSO_LIQ, PSO_BRU) from "
                                        "PDT_PED_ITE_BXA where SEQ = %1")
                             .arg(i)),
                  cases[i].expected)
            << "case " << i;
}

// A romaneio without entry quantity or weights has an unknown balance: it goes back as null,
// which both databases store as NULL ('' is NULL on Oracle alone).
TEST_F(DataStep, UnknownBalancesGoBackAsNull) {
    // Romaneio 30 has no entry quantity and romaneio 31 no entry weights. With no write-offs, the
    // balance is the entry itself, unknown wherever the entry is.
    db.load(romaneio(1, 30, "-1", "-10", "-10", "null", "50", "55") +
            romaneio(1, 31, "-2", "-20", "-20", "4", "null", "null"));
    run(9);
    ASSERT_FALSE(erro) << num_err.toStdString();
    const QStringList sent = db.journal.statements();
    // The unknown quantity is sent as an unquoted null, not as quoted empty text.
    EXPECT_TRUE(
        sent.contains("update ROM set    QDE     = null ,        PSO_LIQ = '50.000',        "
                      "PSO_BRU = '55.000'where  FIL_COD = '1' and        NUM     = '30'"))
        << sent.join(u'\n').toStdString();
    EXPECT_EQ(
        scalar("select concat_ws(' ', QDE is null, PSO_LIQ, PSO_BRU) from ROM where NUM = 30"),
        "t 50.000 55.000");
    EXPECT_EQ(scalar("select concat_ws(' ', QDE, PSO_LIQ is null, PSO_BRU is null) from ROM where "
                     "NUM = 31"),
              "4.000 t t");
}

// With one consistent romaneio, the seven fixed corrections and the balance query are the only
// eight statements.
TEST_F(DataStep, WorksInPassFiftyOnlyAndWithoutBalanceRowsUpdatesNoRomaneio) {
    db.load(romaneio(1, 10, "60", "1080", "1152", "100", "1800", "1920"));
    run(9);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_EQ(db.journal.entries().size(), 8);
    EXPECT_EQ(view.processed, 100);
    EXPECT_EQ(view.steps, QStringList{"09 - PREENCHE CAMPO"});
    EXPECT_EQ(romaneioRow(1, 10), "60.000 1080.000 1152.000");
}

TEST_F(DataStep, FailureInPassFiftyEndsTheStepWithTheDatabasesMessage) {
    struct Case {
        const char* name;
        std::function<void(ErpDatabase&)> breakIt;
        const char* message;
    };
    // Dropping ETQ or PSO_AGR makes a statement name a missing object. Narrowing QDE to
    // numeric(4,1) caps it at 999.9, so the romaneio inserted afterwards, whose -1 still fits,
    // gets a balance of 5000 that does not. The last case ends the server process behind a
    // connection, which gives no predictable text, hence the empty fragment.
    const Case cases[] = {
        {"missing table", [](ErpDatabase& d) { d.schema.exec("drop table ETQ"); }, "etq"},
        {"missing column",
         [](ErpDatabase& d) { d.schema.exec("alter table PDT drop column PSO_AGR"); }, "pso_agr"},
        {"refused value",
         [](ErpDatabase& d) {
             d.schema.exec("alter table ROM alter column QDE type numeric(4,1)");
             d.load(romaneio(1, 1, "-1", "0", "0", "5000", "0", "0"));
         },
         "overflow"},
        {"lost connection",
         [](ErpDatabase& d) {
             // Asks the server for the process id of fdqry_Temp's connection, then ends that
             // process through schema.
             auto& q = d.dados.fdqry_Temp;
             q.SQL().Clear();
             q.SQL().Add("select pg_backend_pid() as PID");
             q.Open();
             const QString pid = q.FieldByName("PID").AsString();
             q.Close();
             d.schema.exec("select pg_terminate_backend(" + pid + ")");
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ErpDatabase fresh;
        c.breakIt(fresh);
        RecordingView v;
        Atualizacao atualizacao(v, fresh.dados, plano);
        atualizacao.Executa();
        EXPECT_TRUE(atualizacao.Erro);
        const QString& texto = atualizacao.Num_Err;
        EXPECT_TRUE(texto.startsWith("50\r\n\r\n")) << texto.toStdString();
        // The prefix 50 plus two CRLF pairs is six characters, so this requires a message after
        // it. It is the only text check that bites in the lost-connection case, since an empty
        // fragment is always contained.
        EXPECT_GT(texto.size(), 6) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QLatin1String(c.message))) << texto.toStdString();
        ASSERT_FALSE(v.messages.isEmpty());
        EXPECT_EQ(v.messages.last().number, 265);
        EXPECT_TRUE(v.messages.last().extra.contains("09 - PREENCHE CAMPO\r\n\r\ni = 50\r\n\r\n"));
    }
}

// Balances go back as the database's text, quoted: every value reads back as the same number,
// and a decimal text into a whole-number column is not refused.
TEST_F(DataStep, NumbersSentAsTextReadBackUnchanged) {
    // Several scaled columns and one whole-number column, C NUMBER(8), to show how values behave
    // when they go back as text.
    db.load(QStringLiteral("create table NUMEROS (ID NUMBER(3) not null, A NUMBER(12,3), B "
                           "NUMBER(14,3), C NUMBER(8), D NUMBER)"));
    const char* values[][4] = {
        {"12.5", "-76.8", "5002", "0.125"},
        {"-0.001", "123456789.999", "-99999999", "-1234.5678"},
        {"0", "0.1", "0", "1e-3"},
    };
    auto& q = db.dados.fdqry_Funcao;
    auto& atualiza = db.dados.fdqry_Atualiza;
    // Each row is read through fdqry_Funcao, written back as its fields' AsString texts in quotes,
    // and must read back as before, including -99999999 in C and 1e-3 in D.
    for (int i = 0; i < static_cast<int>(std::size(values)); ++i) {
        db.load(QStringLiteral("insert into NUMEROS values (%1, %2, %3, %4, %5)")
                    .arg(i)
                    .arg(values[i][0], values[i][1], values[i][2], values[i][3]));
        q.SQL().Clear();
        q.SQL().Add(QStringLiteral("select A, B, C, D from NUMEROS where ID = %1").arg(i));
        q.Open();
        const QString before = scalar(QStringLiteral("select concat_ws(' ', A, B, C, D) from "
                                                     "NUMEROS where ID = %1")
                                          .arg(i));
        atualiza.SQL().Clear();
        atualiza.SQL().Add(QStringLiteral("update NUMEROS set A = '%1', B = '%2', C = '%3', D = "
                                          "'%4' where ID = '%5'")
                               .arg(q.FieldByName("A").AsString(), q.FieldByName("B").AsString(),
                                    q.FieldByName("C").AsString(), q.FieldByName("D").AsString())
                               .arg(i));
        atualiza.ExecSQL();
        EXPECT_EQ(scalar(QStringLiteral("select concat_ws(' ', A, B, C, D) from NUMEROS where ID "
                                        "= %1")
                             .arg(i)),
                  before);
    }
    // The text 12.500 sent into the whole-number column C is accepted and rounded to 13, not
    // refused.
    atualiza.SQL().Clear();
    atualiza.SQL().Add("update NUMEROS set C = '12.500' where ID = '0'");
    atualiza.ExecSQL();
    EXPECT_EQ(scalar("select C from NUMEROS where ID = 0"), "13");
}
