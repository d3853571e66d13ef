/*
 * Tests the update steps that reshape structure: renaming tables, sequences and columns, changing
 * a column's type, creating tables, sequences and columns, and reordering columns. Each test fills
 * a step of a Plano_Atualizacao, either for one pass with No_Passo or for every pass with
 * Em_Todos, and runs that step through the StepTest fixture. It then checks three things: the
 * exact statements sent, the resulting database state read from PostgreSQL's catalogs with
 * scalar(), and the messages and gauges the view recorded. Tests that need an untouched database
 * build their own ErpDatabase, plan and RecordingView.
 */
#include "tests/support/StepTest.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Several later expectations rest on these rows: two ROM rows with NUM 40 and 41, and two PDT
// rows, one of which has a null PSO_LIQ that must stay null through each rebuild.
const QString Dados = QStringLiteral(
    "insert into ROM (FIL_COD, NUM, DTA, QDE, PSO_LIQ, PSO_BRU) values (1, 40, '02/03/2026', 10, "
    "180.5, 190);"
    "insert into ROM (FIL_COD, NUM, DTA, QDE, PSO_LIQ, PSO_BRU) values (1, 41, '03/03/2026', 5, "
    "90.25, 95);"
    "insert into PDT (FIL_COD, COD, NME, PSO_LIQ) values (1, 7, 'Maçã Gala', 18.125);"
    "insert into PDT (FIL_COD, COD, NME, PSO_LIQ) values (1, 8, 'Pera Williams', null)");

class StructureSteps : public StepTest {
protected:
    // Loading after the base setup puts the same rows in front of every test.
    void SetUp() override {
        StepTest::SetUp();
        db.load(Dados);
    }
};

} // namespace

TEST_F(StructureSteps, RenameTableMovesTheKeyWithIt) {
    plano.etapa_01.No_Passo(1, {"ROM", "ROMANEIO", "FIL_COD, NUM"});
    run(1);
    ASSERT_FALSE(erro) << num_err.toStdString();
    // The key is dropped before the rename and recreated afterwards under a name built from the
    // new table, so the constraint follows the table.
    EXPECT_EQ(sent(),
              (QStringList{"select CONSTRAINT_NAME from USER_CONSTRAINTS where TABLE_NAME = 'ROM'",
                           "alter table ROM drop constraint ROM_PK ",
                           "select INDEX_NAME from USER_INDEXES where TABLE_NAME = 'ROM'",
                           "select TABLE_NAME from USER_TABLES where TABLE_NAME = 'ROM'",
                           "rename ROM to ROMANEIO",
                           "select TABLE_NAME from USER_TABLES where TABLE_NAME = 'ROMANEIO'",
                           "alter table ROMANEIO add constraint ROMANEIO_PK  primary key (FIL_COD, "
                           "NUM)"}));
    EXPECT_EQ(scalar("select count(*) from ROMANEIO"), "2");
    // PostgreSQL folds unquoted names to lower case, so the recreated ROMANEIO_PK is found as
    // romaneio_pk.
    EXPECT_EQ(scalar("select count(*) from pg_constraint where conname = 'romaneio_pk'"), "1");
    EXPECT_EQ(view.steps, QStringList{"01 - RENOMEIA TABELA"});
    // 261 is the last message this file expects after a run without error; 265 follows a failed
    // one.
    EXPECT_EQ(lastMessage(), 261);
}

// The step's item is given for every pass, so pass 2 repeats a rename that pass 1 already made.
// The error text names the missing table or column in lower case and starts with the pass number.
TEST_F(StructureSteps, RenameStepsCannotRepeatTheirItemInPassTwo) {
    struct Case {
        int etapa;
        const char* refused;
    };
    for (const Case& c : {Case{1, "romaneio"}, Case{3, "pso_liq"}}) {
        SCOPED_TRACE(c.etapa);
        // A fresh database for each case keeps the first case's rename from changing what the
        // second case sees.
        ErpDatabase fresh;
        Plano_Atualizacao repeating;
        // Both steps are filled, but only the one switched on here runs.
        repeating.Liga(c.etapa);
        repeating.etapa_01.Em_Todos({"ROM", "ROMANEIO", "FIL_COD, NUM"});
        repeating.etapa_03.Em_Todos({"PDT", "PSO_LIQ", "PSO_UNI", "", false});
        RecordingView v;
        Atualizacao atualizacao(v, fresh.dados, repeating);
        atualizacao.Executa();
        EXPECT_TRUE(atualizacao.Erro);
        EXPECT_TRUE(atualizacao.Num_Err.startsWith(QStringLiteral("2\r\n\r\n")))
            << atualizacao.Num_Err.toStdString();
        EXPECT_TRUE(atualizacao.Num_Err.contains(QLatin1String(c.refused)))
            << atualizacao.Num_Err.toStdString();
        EXPECT_TRUE(v.messages.last().extra.contains(QStringLiteral("\r\n\r\ni = 2\r\n\r\n")));
        // The run stops at the failing step, so the total gauge shows only one step.
        EXPECT_EQ(v.total.Progress(), 1);
    }
}

TEST_F(StructureSteps, RenameTableWithOnlyNotNullConstraintsFailsFirst) {
    // SO_NN has a not-null constraint but no key. The step still sends a drop of SO_NN_PK, and
    // that statement fails in pass 1.
    db.load(QStringLiteral("create table SO_NN (A NUMBER(3) not null)"));
    plano.etapa_01.Em_Todos({"SO_NN", "SO_NN2", "A"});
    run(1);
    EXPECT_TRUE(erro);
    EXPECT_TRUE(num_err.startsWith(QStringLiteral("1\r\n\r\n")));
    EXPECT_EQ(sent().last(), QStringLiteral("alter table SO_NN drop constraint SO_NN_PK "));
}

TEST_F(StructureSteps, RenameSequence) {
    db.load(QStringLiteral("create sequence SEQ_A"));
    // The missing sequence is passed over without error. SEQ_A is renamed in pass 1 only, because
    // later passes no longer find it.
    plano.etapa_02.Em_Todos({"SEQ_A", "SEQ_B"}).Em_Todos({"SEQ_NAO_EXISTE", "SEQ_C"});
    run(2);
    EXPECT_FALSE(erro);
    EXPECT_EQ(sent().filter(QStringLiteral("rename")), QStringList{"rename SEQ_A to SEQ_B"});
    EXPECT_EQ(scalar("select count(*) from pg_sequences where sequencename = 'seq_b'"), "1");
}

TEST_F(StructureSteps, RenameKeyColumnRecreatesTheKey) {
    // The true flag together with the new key list rebuilds ROM_PK over the renamed column.
    plano.etapa_03.No_Passo(1, {"ROM", "NUM", "ROM_NUM", "FIL_COD, ROM_NUM", true});
    run(3);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_TRUE(sent().contains("alter table ROM rename column NUM to ROM_NUM"));
    EXPECT_EQ(
        sent().last(),
        QStringLiteral("alter table ROM add constraint ROM_PK  primary key (FIL_COD, ROM_NUM)"));
    EXPECT_EQ(scalar("select string_agg(ROM_NUM::text, ',' order by ROM_NUM) from ROM"), "40,41");
}

TEST_F(StructureSteps, ChangeColumnKeepsItsDataThroughOldCampo) {
    // The old type, NUMBER (12,3), is used for the holding column. The new type, NUMBER (10,2), is
    // used for the modify.
    plano.etapa_04.No_Passo(1, {"PDT", "PSO_LIQ", "NUMBER", "12,3", "NUMBER", "10,2", "", false});
    run(4);
    ASSERT_FALSE(erro) << num_err.toStdString();
    // The data is parked in OLD_CAMPO, the column is emptied so the modify can change its type,
    // and the data is then copied back and the holding column dropped.
    EXPECT_EQ(sent().filter(QRegularExpression("^(alter|update)")),
              (QStringList{"alter table PDT add OLD_CAMPO NUMBER (12,3)",
                           "update PDT set OLD_CAMPO = PSO_LIQ", "update PDT set PSO_LIQ = null",
                           "alter table PDT modify PSO_LIQ NUMBER (10,2)",
                           "update PDT set PSO_LIQ = substr(OLD_CAMPO,1,10.2)",
                           "alter table PDT drop column OLD_CAMPO"}));
    // 18.125 becomes 18.13 once the column has scale 2, and the null row stays null, shown here as
    // '-'.
    EXPECT_EQ(scalar("select string_agg(coalesce(PSO_LIQ::text, '-'), ',' order by COD) from PDT"),
              "18.13,-");
    EXPECT_EQ(scalar("select numeric_precision || ',' || numeric_scale from "
                     "information_schema.columns where table_name = 'pdt' and "
                     "column_name = 'pso_liq' and table_schema = current_schema()"),
              "10,2");
}

TEST_F(StructureSteps, ChangeColumnOldDateTypeTakesASizeOnlyWhenNotWrittenDate) {
    plano.etapa_04.No_Passo(1, {"ROM", "DTA", "Date", "", "VARCHAR2", "10", "", false});
    run(4);
    ASSERT_FALSE(erro) << num_err.toStdString();
    // The old type spelled exactly "Date" with an empty size gets no size suffix.
    EXPECT_TRUE(sent().contains("alter table ROM add OLD_CAMPO Date"));
    EXPECT_EQ(scalar("select min(DTA) from ROM"), "2026-03-02");

    // The same change with the old type spelled "DATE" and size "8" appends the size, and the run
    // fails on that add.
    ErpDatabase fresh;
    Plano_Atualizacao upper;
    upper.Liga(4).etapa_04.No_Passo(1, {"ROM", "DTA", "DATE", "8", "VARCHAR2", "10", "", false});
    RecordingView v;
    Atualizacao atualizacao(v, fresh.dados, upper);
    atualizacao.Executa();
    EXPECT_TRUE(atualizacao.Erro);
    EXPECT_EQ(fresh.journal.statements().last(), "alter table ROM add OLD_CAMPO DATE (8)");
}

TEST_F(StructureSteps, ChangeColumnToADateFailsInItsModify) {
    plano.etapa_04.No_Passo(1, {"ROM", "DTA", "Date", "", "DATE", "8", "", false});
    run(4);
    EXPECT_TRUE(erro);
    // The modify sends DATE with a size, and that is the statement that fails.
    EXPECT_EQ(sent().last(), QStringLiteral("alter table ROM modify DTA DATE (8)"));
}

TEST_F(StructureSteps, CreateTableReplacesAnExistingOne) {
    plano.etapa_05.No_Passo(
        1, {"ROM", "FIL_COD NUMBER(3) not null, NUM NUMBER(8) not null", "FIL_COD, NUM"});
    run(5);
    ASSERT_FALSE(erro) << num_err.toStdString();
    // The existing ROM is dropped with purge before the create, so its rows are lost, as the count
    // of 0 shows.
    EXPECT_EQ(sent().filter(QRegularExpression("^(create|drop|alter)")),
              (QStringList{"drop table ROM purge",
                           "create table ROM (FIL_COD NUMBER(3) not null, NUM NUMBER(8) not null)",
                           "alter table ROM add constraint ROM_PK  primary key (FIL_COD, NUM)"}));
    EXPECT_EQ(scalar("select count(*) from ROM"), "0");
}

TEST_F(StructureSteps, CreateSequenceStartsAtTheColumnsMaximum) {
    struct Case {
        const char* table;
        const char* column;
        const char* start;
    };
    // The existing sequence must be dropped and recreated, because its start of 3 differs from
    // what each case expects.
    db.load(QStringLiteral("create sequence SEQ_ROM_NUM increment by 1 start with 3"));
    // ROM's largest NUM is 41, so the sequence starts at 41. ETQ yields a start of 1.
    for (const Case& c : {Case{"ROM", "NUM", "41"}, Case{"ETQ", "NUM", "1"}}) {
        SCOPED_TRACE(c.table);
        Plano_Atualizacao p;
        p.Liga(6).etapa_06.No_Passo(1, {c.table, c.column, "SEQ_ROM_NUM"});
        RecordingView v;
        Atualizacao atualizacao(v, db.dados, p);
        // Clearing here leaves sent() with this case's statements only.
        db.journal.clear();
        atualizacao.Executa();
        ASSERT_FALSE(atualizacao.Erro) << atualizacao.Num_Err.toStdString();
        EXPECT_TRUE(
            sent().contains(QStringLiteral("select max(%1) as %1 from %2").arg(c.column, c.table)));
        EXPECT_TRUE(sent().contains("drop sequence SEQ_ROM_NUM"));
        EXPECT_EQ(sent().last(),
                  QStringLiteral(" create sequence SEQ_ROM_NUM increment by 1 start with %1 "
                                 "nocache order ")
                      .arg(c.start));
        // The first nextval of the recreated sequence returns its start.
        EXPECT_EQ(scalar("select nextval('SEQ_ROM_NUM')"), c.start);
    }
}

TEST_F(StructureSteps, CreateSequenceOverAMissingTableWarnsInEveryPass) {
    // Step 07 is switched on as well, so the test can show that the run stops after step 06.
    plano.Liga(7);
    plano.etapa_06.Em_Todos({"emb", "cod", "seq_emb"});
    run(6);
    EXPECT_TRUE(erro);
    EXPECT_EQ(num_err, QString());
    // The step warns once in each of the 100 passes, and the final error message makes 101.
    ASSERT_EQ(view.messages.size(), 101);
    EXPECT_EQ(view.messages[0].number, 239);
    // The names come from the plan in lower case and appear upper-cased in the warning.
    EXPECT_EQ(
        view.messages[99].extra,
        QStringLiteral("SEQUÊNCIA\r\n\r\nNão foi possível criar a sequência \"SEQ_EMB\".\r\n\r\n"
                       "Crie primeiro a tabela \"EMB\"!"));
    // The run fails although num_err stays empty, and the i = field of its message is blank.
    EXPECT_EQ(view.messages[100].number, 265);
    EXPECT_TRUE(view.messages[100].extra.startsWith(
        QStringLiteral("\r\n06 - CRIA SEQUÊNCIA\r\n\r\ni = \r\n\r\n")));
    EXPECT_EQ(view.blocks.mid(0, 2), (QVector<bool>{true, false}));
    EXPECT_EQ(view.total.Progress(), 1); // step 07 was not called
    EXPECT_EQ(view.steps, QStringList{"06 - CRIA SEQUÊNCIA"});
}

TEST_F(StructureSteps, CreateColumnAtTheEnd) {
    // Pass 1 adds two columns. Pass 2 names DTA_FEC again, so that column is dropped, added back
    // and filled.
    plano.etapa_07.No_Passo(1, {"ROM", "DTA_FEC", "date", "8", ""})
        .No_Passo(1, {"ROM", "OBS", "VARCHAR2", "20", "Conferido d'Ávila"})
        .No_Passo(2, {"ROM", "DTA_FEC", "Date", "", "01/05/2026"});
    run(7);
    ASSERT_FALSE(erro) << num_err.toStdString();
    // Lower-case date with size 8 is sent without a size, and the apostrophe in the default is
    // doubled.
    EXPECT_EQ(
        sent().filter(QRegularExpression("^(alter|update)")),
        (QStringList{"alter table ROM add DTA_FEC date", "alter table ROM add OBS VARCHAR2 (20)",
                     "update ROM set OBS = 'Conferido d''Ávila'",
                     "alter table ROM drop column DTA_FEC", "alter table ROM add DTA_FEC Date",
                     "update ROM set DTA_FEC = '01/05/2026'"}));
    EXPECT_EQ(scalar("select count(*) from ROM where OBS = 'Conferido d''Ávila' and DTA_FEC = "
                     "'2026-05-01'"),
              "2");
}

TEST_F(StructureSteps, ReorderColumnsKeepsTheRowsAndLeavesNoTmp) {
    // A leftover TMP table must not stop the rebuild, which uses TMP as its holding table and
    // drops it at the end.
    db.load(QStringLiteral("create table TMP (X NUMBER(1))"));
    // The third field lists the columns copied back from TMP and the fourth gives the key. TPO_COD
    // and OBS are new columns and stay empty.
    plano.etapa_08.No_Passo(
        1, {"PDT",
            "FIL_COD NUMBER(3) not null, COD NUMBER(6) not null, TPO_COD NUMBER(2), NME "
            "VARCHAR2(40), PSO_LIQ NUMBER(12,3), OBS VARCHAR2(20)",
            "FIL_COD, COD, NME, PSO_LIQ", "FIL_COD, COD"});
    run(8);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_TRUE(sent().contains("insert into PDT (FIL_COD, COD, NME, PSO_LIQ) select FIL_COD, COD, "
                                "NME, PSO_LIQ from TMP"));
    EXPECT_EQ(scalar("select string_agg(NME || '/' || coalesce(PSO_LIQ::text, '-'), ',' order by "
                     "COD) from PDT"),
              "Maçã Gala/18.125,Pera Williams/-");
    EXPECT_EQ(scalar("select count(*) from pg_tables where tablename = 'tmp' and schemaname = "
                     "current_schema()"),
              "0");
    // The rebuilt table takes the column order of the definition given, not the order the old
    // table had.
    EXPECT_EQ(scalar("select string_agg(column_name, ',' order by ordinal_position) from "
                     "information_schema.columns where table_name = 'pdt' and table_schema = "
                     "current_schema()"),
              "fil_cod,cod,tpo_cod,nme,pso_liq,obs");
}
