/*
 * Runs update steps 21 and 22 against a scratch database and temporary drives, and checks the text
 * reports they write into the update folder. Step 21 lists every table column whose name contains
 * the plan's text. Step 22 compares each romaneio's stored stock with its entry figures minus its
 * write-offs, and lists only the romaneios that differ. Each case uses the StepTest helpers: run()
 * executes one step, sent() returns the statements it issued, and the recording view keeps the
 * gauges, notices, step events and messages. The Brazilian locale is pinned for every case, so
 * dates, decimals and thousands use its separators unless a case pins another locale.
 */
#include "tests/support/PinnedLocale.h"
#include "tests/support/StepTest.h"
#include "tests/support/TemporaryDrives.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Windows-style path of the report folder. TemporaryDrives::host maps it to a real directory, so
// expected error texts can quote this same path.
const QString Pasta = QStringLiteral("C:\\OneDrive\\Vindara\\Atualizacao\\");
// Closing text that a failed run appends to its message, checked word for word in the last case.
const QString Restauracao = QStringLiteral(
    "Restauração da base de dados necessária\r\nContate o suporte técnico para instruções");

bool exists(const QString& path) {
    return QFileInfo::exists(TemporaryDrives::host(path));
}

class ReportSteps : public StepTest {
protected:
    // The report folder exists in every case. The cases that need it absent build their own bare
    // TemporaryDrives.
    void SetUp() override {
        StepTest::SetUp();
        TemporaryDrives::mkpath(Pasta);
    }

    PinnedLocale locale{"pt_BR"};
    TemporaryDrives drives;
};

// Tables whose names are shorter than, exactly, and longer than the 25 columns of the report, one
// of them written with Windows-1252 letters.
const QString TabelasDescricao = QStringLiteral(
    "create table HISTORICO_DE_DESCRICOES_XYZ (CODIGO integer, DESCRICAO varchar(10));"
    "create table HISTORICO_DE_DESCRICOES_X (DESCRICAO varchar(10));"
    "create table HISTORICO_DE_DESCRICOES (DESCRICAO varchar(10));"
    "create table \"CONFIGURAÇÃO\" (\"DESCRIÇÃO\" varchar(10))");

} // namespace

// Each report line is the table name padded with dots to 25 characters, then the column name.
// HISTORICO_DE_DESCRICOES has 23 letters and gets two dots, the 25-letter name gets none, and the
// 27-letter name is written whole, not cut.
TEST_F(ReportSteps, ColumnUsageListsEachTablePaddedTo25AndRewritesTheReport) {
    db.schema.exec(TabelasDescricao);
    QFile old(TemporaryDrives::host(Pasta + QStringLiteral("DESCRI.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Five hundred bytes of older content. The expected file matches exactly, so the step
    // truncates the report instead of writing over the start of it.
    old.write(QByteArray(500, 'x'));
    old.close();
    plano.etapa_21 = QStringLiteral("DESCRI");
    run(21);
    ASSERT_FALSE(erro) << num_err.toStdString();

    EXPECT_EQ(TemporaryDrives::read(Pasta + QStringLiteral("DESCRI.txt")),
              QByteArray("CONFIGURA\xC7\xC3O.............DESCRI\xC7\xC3O\r\n"
                         "HISTORICO_DE_DESCRICOES..DESCRICAO\r\n"
                         "HISTORICO_DE_DESCRICOES_XDESCRICAO\r\n"
                         "HISTORICO_DE_DESCRICOES_XYZDESCRICAO\r\n"));
    QStringList statements = sent();
    // The step repeats its pass 100 times with the identical select. removeDuplicates returning 99
    // means all 100 texts are equal, and the partial gauge ends at 100.
    EXPECT_EQ(statements.size(), 100);
    EXPECT_EQ(statements.removeDuplicates(), 99); // the same select in every pass
    EXPECT_EQ(statements[0],
              QStringLiteral("select TABLE_NAME, COLUMN_NAME from USER_TAB_COLUMNS "
                             "where COLUMN_NAME like '%DESCRI%' order by TABLE_NAME"));
    EXPECT_EQ(db.journal.entries()[0].query, QStringLiteral("fdqry_Temp"));
    EXPECT_EQ(view.steps, QStringList{"21 - ONDE USA CAMPO"});
    EXPECT_EQ(view.partial.Progress(), 100);
    EXPECT_EQ(view.optionsCleared, 1);
}

TEST_F(ReportSteps, ColumnUsageWithoutAMatchLeavesNoReport) {
    const QString report = Pasta + QStringLiteral("D'AGUA.txt");
    QFile old(TemporaryDrives::host(report));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The earlier report exists but is empty. With no column matching, the step deletes it rather
    // than leaving an empty file.
    old.close();
    plano.etapa_21 = QStringLiteral("D'AGUA");
    run(21);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_FALSE(exists(report));
    // The apostrophe is doubled inside the like pattern, so the name stays a single SQL literal.
    EXPECT_TRUE(sent()[0].contains(QStringLiteral("like '%D''AGUA%'")));
}

TEST_F(ReportSteps, ColumnUsageWithoutItsFolderFailsInPassOneNamingThePath) {
    // Bare drives with no report folder, so opening the report fails on the first pass.
    TemporaryDrives bare;
    plano.etapa_21 = QStringLiteral("PSO_LIQ");
    run(21);
    EXPECT_TRUE(erro);
    // num_err starts with the pass number, 1 here, then a blank line and the open error naming the
    // Windows-style path, not the host one.
    EXPECT_EQ(num_err, QStringLiteral("1\r\n\r\nNão foi possível abrir o arquivo "
                                      "\"C:\\OneDrive\\Vindara\\Atualizacao\\PSO_LIQ.txt\". "
                                      "No such file or directory"));
    // 265 ends a failed run; 261, checked below, ends a successful one.
    EXPECT_EQ(view.messages.last().number, 265);
}

namespace {

// Romaneios out of entry order: 11 and 10 agree with their write-offs; 12 has none and lost stock
// anyway; 13 differs only below the gram; 14's weights differ; 15 and 16 fall outside the range.
// The weights carry a fourth decimal here to show the rounding to three.
const QString Romaneios = QStringLiteral(
    "alter table ROM alter column PSO_LIQ type numeric(14,4);"
    "alter table ROM alter column ENT_PSO_LIQ type numeric(14,4);"
    "insert into ROM (FIL_COD, NUM, ENT_DTA, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, "
    "ENT_PSO_BRU) values (1, 14, '05/03/2026', -4, -72.5, -76.8, 80, 1440.0025, 1536),"
    "(1, 10, '02/03/2026', 60, 1080, 1152, 100, 1800, 1920),"
    "(1, 12, '02/03/2026', 18, 324, 345.6, 20, 360, 384),"
    "(1, 11, '01/03/2026', 20, 360, 384, 20, 360, 384),"
    "(1, 13, '03/03/2026', 5, 1.2341, 2, 5, 1.2344, 2),"
    "(1, 15, '01/01/2031', 1, 1, 1, 2, 2, 2),"
    "(1, 16, '31/12/2000', 1, 1, 1, 2, 2, 2);"
    "insert into ROM_BXA (ROM_NUM, SEQ, QDE, PSO_LIQ, PSO_BRU) values (10, 1, 30, 540, 576),"
    "(10, 2, 10, 180, 192), (14, 1, 60, 1080, 1152);"
    "insert into PDT_PED_ITE_BXA (FIL_COD, PED_NUM, SEQ, NUM, QDE, PSO_LIQ, PSO_BRU) values "
    "(1, 900, 1, 14, 24, 432.5, 460.8)");

// Each line holds the two-digit-year entry date, R= number, and then, for quantity, net and gross
// weight: the entry figure E, the ROM_BXA write-off sum B, the PDT_PED_ITE_BXA sum V, S = E - B -
// V, and the stored X. For 14 the quantities agree, since 80 - 60 - 24 = -4. The net weight
// differs: 1440.0025 - 1080 - 432.5 = -72.4975, shown as -72,498 against -72,5.
const QByteArray RelatorioRomaneios =
    "02/03/26 | R=12 # QDE E=20 | B=0 | V=0 | S=20 | X=18 # LIQ E=360 | B=0 | V=0 | S=360 | X=324 "
    "# BRU E=384 | B=0 | V=0 | S=384 | X=345,6\r\n"
    "05/03/26 | R=14 # QDE E=80 | B=60 | V=24 | S=-4 | X=-4 # LIQ E=1440,002 | B=1080 | V=432,5 | "
    "S=-72,498 | X=-72,5 # BRU E=1536 | B=1152 | V=460,8 | S=-76,8 | X=-76,8\r\n";

const QString Empresa = QStringLiteral("COOPERATIVA CONCEIÇÃO");
const QString Relatorio = Pasta + QStringLiteral("Romaneio - COOPERATIVA CONCEIÇÃO.txt");

} // namespace

// Only 12 and 14 appear. For 13, the net weights 1.2344 and 1.2341 both show as 1.234, so it is
// left out. For 10, 1800 - 540 - 180 = 1080 matches its stored 1080.
TEST_F(ReportSteps, RomaneioStockListsOnlyWhatDiffersOnceRounded) {
    db.schema.exec(Romaneios);
    view.company = Empresa;
    run(22);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_EQ(TemporaryDrives::read(Relatorio), RelatorioRomaneios);

    const auto& entries = db.journal.entries();
    // One select of the romaneios in range, then two sums for each of the five in range: eleven
    // statements in all.
    ASSERT_EQ(entries.size(), 1 + 2 * 5);
    EXPECT_EQ(entries[0].query, QStringLiteral("fdqry_Funcao"));
    EXPECT_EQ(entries[0].statement,
              QStringLiteral("select * from ROM where ENT_DTA between '01/01/01' and '31/12/30' "
                             "order by ENT_DTA, NUM"));
    // Romaneios are read by entry date and then number, so 11, entered first, is the first one
    // summed.
    EXPECT_EQ(entries[1].query, QStringLiteral("fdqry_Auxiliar"));
    EXPECT_EQ(entries[1].statement,
              QStringLiteral("select sum(QDE) as QDE, sum(PSO_LIQ) as PSO_LIQ, sum(PSO_BRU) as "
                             "PSO_BRU from   ROM_BXA where  ROM_NUM = 11"));
    EXPECT_EQ(entries[2].statement,
              QStringLiteral("select sum(QDE) as QDE, sum(PSO_LIQ) as PSO_LIQ, sum(PSO_BRU) as "
                             "PSO_BRU from   PDT_PED_ITE_BXA where  NUM = 11"));

    EXPECT_EQ(view.steps, QStringList{"22 - DIFERENCA ESTOQUE ROMANEIO"});
    // The partial gauge counts the five romaneios in range. The two outside the dates never reach
    // it.
    EXPECT_EQ(view.partial.MaxValue(), 5);
    EXPECT_EQ(view.partial.Progress(), 5);
    EXPECT_EQ(view.processed, 5);
    EXPECT_EQ(view.notices.mid(1, 5),
              (QStringList{"1 de 5", "2 de 5", "3 de 5", "4 de 5", "5 de 5"}));
    EXPECT_EQ(view.optionsCleared, 1);
    EXPECT_EQ(view.messages.last().number, 261);
}

// An earlier run's report is gone while the step works: a run killed then leaves none to pass for
// its own. The new report appears only complete.
TEST_F(ReportSteps, RomaneioStockRemovesTheOldReportAtOnceAndShowsTheNewOneOnlyComplete) {
    // View that lists the report folder at every ProcessMessages call. The five snapshots show
    // there is one call per romaneio.
    struct Watching : RecordingView {
        void ProcessMessages() override {
            RecordingView::ProcessMessages();
            seen.append(QDir(TemporaryDrives::host(Pasta)).entryList(QDir::Files));
        }
        QVector<QStringList> seen;
    };
    db.schema.exec(Romaneios);
    QFile old(TemporaryDrives::host(Relatorio));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("relatório da execução anterior\r\n");
    old.close();
    const QString Nome = QStringLiteral("Romaneio - COOPERATIVA CONCEIÇÃO.txt");
    Watching watching;
    watching.company = Empresa;
    run(22, db, watching);
    ASSERT_FALSE(erro) << num_err.toStdString();
    ASSERT_EQ(watching.seen.size(), 5);
    // The old report is gone by the first snapshot, and the new one is still absent at the last
    // snapshot.
    for (const QStringList& files : watching.seen)
        EXPECT_FALSE(files.contains(Nome)) << files.join(u',').toStdString();
    EXPECT_EQ(TemporaryDrives::read(Relatorio), RelatorioRomaneios);
    // After the run the folder holds only the finished report, with nothing left under another
    // name.
    EXPECT_EQ(QDir(TemporaryDrives::host(Pasta)).entryList(QDir::Files), QStringList{Nome});
}

TEST_F(ReportSteps, RomaneioStockFollowsTheLocalesSeparators) {
    // Replaces pt_BR for this case, so dates use dots and decimals a point. No company is set, so
    // the report carries E M P R E S A.
    PinnedLocale swiss("de_CH");
    db.schema.exec(Romaneios);
    run(22);
    ASSERT_FALSE(erro) << num_err.toStdString();
    QByteArray expected = RelatorioRomaneios;
    expected.replace(',', '.').replace("02/03/26", "02.03.26").replace("05/03/26", "05.03.26");
    EXPECT_EQ(TemporaryDrives::read(Pasta + QStringLiteral("Romaneio - E M P R E S A.txt")),
              expected);
}

TEST_F(ReportSteps, RomaneioStockShowsGroupedProgressAndKeepsAnEmptyReport) {
    // 1001 romaneios whose entry and stored quantities match and whose weights are null. None
    // differs, so the report stays empty.
    db.schema.exec(QStringLiteral(
        "insert into ROM (FIL_COD, NUM, ENT_DTA, QDE, ENT_QDE) select 1, n, date '2026-03-02', "
        "n, n from generate_series(1, 1001) n"));
    run(22);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_EQ(view.stepEvents.last(), QStringLiteral("ended in 1001, done"));
    // Counter texts use the locale's thousands separator, so 1000 shows as 1.000.
    EXPECT_EQ(view.notices.at(1000), QStringLiteral("1.000 de 1.001"));
    EXPECT_EQ(view.notices.at(1001), QStringLiteral("1.001 de 1.001"));
    EXPECT_EQ(TemporaryDrives::read(Pasta + QStringLiteral("Romaneio - E M P R E S A.txt")),
              QByteArray());

    // No romaneio in the range: the report is still created, empty, and kept.
    ErpDatabase outOfRange;
    outOfRange.schema.exec(QStringLiteral(
        "insert into ROM (FIL_COD, NUM, ENT_DTA, QDE, ENT_QDE) values (1, 1, '01/01/2031', 1, 2)"));
    QFile old(TemporaryDrives::host(Pasta + QStringLiteral("Romaneio - VAZIA.txt")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old line proves the report is recreated empty, not merely left in place.
    old.write("linha antiga\r\n");
    old.close();
    RecordingView v;
    v.company = QStringLiteral("VAZIA");
    run(22, outOfRange, v);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_EQ(TemporaryDrives::read(Pasta + QStringLiteral("Romaneio - VAZIA.txt")), QByteArray());
    // With no row in range the partial gauge gets a maximum of 0, and only the range select is
    // sent.
    EXPECT_EQ(v.partial.MaxValue(), 0);
    EXPECT_EQ(outOfRange.journal.entries().size(), 1);
}

// The fourth romaneio's write-offs cannot be read: the report, with the line of the third, goes.
TEST_F(ReportSteps, RomaneioStockFailingAfterSomeRowsLeavesNoReport) {
    db.schema.exec(Romaneios);
    // ROM_BXA becomes a view whose QDE divides by ROM_NUM - 13, so summing the write-offs of 13
    // fails. The inserted row for 13 gives the function a row to run on.
    db.schema.exec(QStringLiteral(
        "alter table ROM_BXA rename to ROM_BXA_DADOS;"
        "insert into ROM_BXA_DADOS (ROM_NUM, SEQ, QDE) values (13, 1, 1);"
        "create function falha_no_13(n numeric, q numeric) returns numeric language sql as "
        "'select q + 0 * (1 / (n - 13))';"
        "create view ROM_BXA as select ROM_NUM, falha_no_13(ROM_NUM, QDE) as QDE, PSO_LIQ, "
        "PSO_BRU from ROM_BXA_DADOS"));
    view.company = Empresa;
    run(22);
    EXPECT_TRUE(erro);
    // 13 is fourth in entry order (11, 10, 12, 13), so num_err begins with 4. The line for 12 was
    // already written, yet the report is removed.
    EXPECT_TRUE(num_err.startsWith(QStringLiteral("4\r\n\r\n"))) << num_err.toStdString();
    EXPECT_TRUE(num_err.contains(QStringLiteral("division by zero")));
    EXPECT_FALSE(exists(Relatorio));
    EXPECT_EQ(sent().last(),
              QStringLiteral("select sum(QDE) as QDE, sum(PSO_LIQ) as PSO_LIQ, sum(PSO_BRU) as "
                             "PSO_BRU from   ROM_BXA where  ROM_NUM = 13"));
    EXPECT_EQ(view.total.Progress(), 0); // this step never moves the total gauge
    EXPECT_EQ(view.stepEvents.last(), QStringLiteral("ended in 4, failed"));
    EXPECT_EQ(view.messages.last().number, 265);
}

// Without its folder the report cannot be created: that is the run sequence's failure, not the
// step's, and no statement is sent.
TEST_F(ReportSteps, RomaneioStockWithoutItsFolderFailsTheRunNamingThePath) {
    TemporaryDrives bare;
    run(22);
    EXPECT_TRUE(erro);
    const QString message =
        QStringLiteral("Não foi possível criar o arquivo "
                       "\"C:\\OneDrive\\Vindara\\Atualizacao\\Romaneio - E M P R E S A.txt\". "
                       "No such file or directory");
    // Unlike step 21, nothing precedes the first line break, because the failure comes before any
    // romaneio is counted.
    EXPECT_EQ(num_err, QStringLiteral("\r\n") + message);
    EXPECT_EQ(view.stepEvents,
              (QStringList{"started 22 - DIFERENCA ESTOQUE ROMANEIO", "ended in 0, failed"}));
    EXPECT_TRUE(sent().isEmpty());
    ASSERT_EQ(view.messages.size(), 1);
    // The extra text holds the step label, an empty counter after i =, the create error and the
    // restore notice.
    EXPECT_EQ(view.messages[0].extra,
              QStringLiteral("\r\n22 - DIFERENCA ESTOQUE ROMANEIO\r\n\r\ni = \r\n") + message +
                  QStringLiteral("\r\n\r\n") + Restauracao);
}
