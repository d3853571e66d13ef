/*
 * Runs update step 20 through the StepTest fixture against a database seeded by Instalacao, and
 * checks how it rebuilds the screen table TEL from Catalogo_Telas and grants administrators access
 * in USU_ACE. The fixture's journal records each statement with the query object that sent it.
 * This lets the tests check the exact order: clear administrators' grants, clear TEL, then for
 * each screen insert it, read the stock-controlling branches, read the active administrators and
 * insert one grant per pair. Each failure case uses its own damaged database and view, so no case
 * sees another's state.
 */
#include "tests/support/StepTest.h"
#include "update/Catalogo_Telas.h"

#include <gtest/gtest.h>

namespace {

// Two branches, one not controlling stock; three administrators, one blocked; a clerk whose grants
// include screens the catalogue does not have.
const QString Instalacao = QStringLiteral(
    "insert into FIL (COD, NME, SGL, CTL_EST) values (2, 'Filial Dois', 'F2', 'Não');"
    "insert into FIL (COD, NME, SGL, CTL_EST) values (1, 'Matriz', 'M', 'Sim');"
    "insert into USU (IDT, NME, ADM, BLQ) values ('ZECA', 'Zeca', 'Sim', 'Não');"
    "insert into USU (IDT, NME, ADM, BLQ) values ('ANA', 'Ana', 'Sim', 'Não');"
    "insert into USU (IDT, NME, ADM, BLQ) values ('BETO', 'Beto', 'Sim', 'Sim');"
    "insert into USU (IDT, NME, ADM, BLQ) values ('CAIXA', 'Caixa', 'Não', 'Não');"
    "insert into TEL (NUM, NME, DES) values (1, 'frm_Antiga', 'Antiga');"
    "insert into TEL (NUM, NME, DES) values (900, 'frm_Sumiu', 'Sumiu');"
    "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'ANA', 900);"
    "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (2, 'BETO', 1);"
    "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'CAIXA', 1);"
    "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'CAIXA', 2);"
    "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (2, 'CAIXA', 999)");

// The non-administrator CAIXA's grants as grants() renders them. The step must leave them as they
// are, including screens 2 and 999, which the catalogue lacks.
const QString GrantsOfTheClerk = QStringLiteral("1/CAIXA/1,1/CAIXA/2,2/CAIXA/999");

// SetUp loads Instalacao after the base fixture's own SetUp, so every test starts from the same
// branches, users, screens and grants.
class ScreenCatalogueStep : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        db.load(Instalacao);
    }

    // Renders the USU_ACE rows that satisfy where, which is appended as raw SQL, as
    // branch/user/screen joined by commas in that sort order. coalesce turns the null of an
    // aggregate over no rows into empty text, so "no grants" compares equal to QString().
    QString grants(const QString& where) const {
        return scalar(QStringLiteral("select coalesce(string_agg(FIL_COD || '/' || USU_IDT || '/' "
                                     "|| TEL_NUM, ',' order by FIL_COD, USU_IDT, TEL_NUM), '') "
                                     "from USU_ACE where ") +
                      where);
    }
};

} // namespace

// TEL is compared line by line with the catalogue, so the old rows frm_Antiga and frm_Sumiu must
// be gone. Only branch 1 controls stock, and of the three administrators only ANA and ZECA are
// unblocked. The join count shows that each of their 746 grants points at an existing screen, so
// ANA's old grant to 900 was removed.
TEST_F(ScreenCatalogueStep, RebuildsTheScreensAndGrantsEveryActiveAdministratorOnStockBranches) {
    run(20);
    ASSERT_FALSE(erro) << num_err.toStdString();

    QStringList catalogue;
    for (const Tela_Catalogo& tela : Catalogo_Telas())
        catalogue.append(QString::number(tela.numero) + u'|' + QString::fromUtf16(tela.codigo) +
                         u'|' + QString::fromUtf16(tela.descricao));
    EXPECT_EQ(scalar("select string_agg(NUM || '|' || NME || '|' || DES, E'\\n' order by NUM) "
                     "from TEL"),
              catalogue.join(u'\n'));

    // 373 screens x 1 branch x 2 administrators; the blocked one keeps nothing.
    EXPECT_EQ(scalar("select count(*) from USU_ACE where USU_IDT in ('ANA', 'ZECA')"), "746");
    EXPECT_EQ(scalar("select count(*) from USU_ACE u join TEL t on t.NUM = u.TEL_NUM where "
                     "u.USU_IDT in ('ANA', 'ZECA') and u.FIL_COD = 1"),
              "746");
    // BETO is an administrator, so the first delete removes his branch 2 grant; being blocked, he
    // gets no new one.
    EXPECT_EQ(grants("USU_IDT = 'BETO'"), QString());
    EXPECT_EQ(grants("USU_IDT = 'CAIXA'"), GrantsOfTheClerk);

    const auto& sent = db.journal.entries();
    // Two clearing statements, then five per screen: the TEL insert, the branch query, the
    // administrator query, and one grant for each of the two administrators.
    ASSERT_EQ(sent.size(), 2 + 373 * 5);
    using Entry = platform::db::JournalEntry;
    // The first eight entries cover the clearing, the whole first screen and the start of the
    // second. They show which query object sends each statement and that grants follow the
    // administrators' IDT order, ANA before ZECA.
    EXPECT_EQ(
        sent.mid(0, 8),
        (QVector<Entry>{
            {"fdqry_Atualiza", "delete from USU_ACE where USU_IDT = (select IDT from USU "
                               "where IDT = USU_ACE.USU_IDT and ADM = 'Sim')"},
            {"fdqry_Atualiza", "delete from TEL"},
            {"fdqry_Funcao",
             "insert into TEL (NUM, NME, DES) values (1, 'CRA_EBL', 'Crachá da Embaladora')"},
            {"fdqry_Funcao", "select COD as FIL_COD from FIL where CTL_EST = 'Sim' order by COD"},
            {"fdqry_Auxiliar",
             "select IDT from USU where ADM = 'Sim' and BLQ = 'Não' order by IDT"},
            {"fdqry_Atualiza",
             "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'ANA', 1)"},
            {"fdqry_Atualiza",
             "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'ZECA', 1)"},
            {"fdqry_Funcao", "insert into TEL (NUM, NME, DES) values (3, 'USU_LOG', "
                             "'Usuário Logados')"}}));
    // 836 is the last catalogue number and ZECA the last administrator, so this grant is the final
    // statement.
    EXPECT_EQ(
        sent.last().statement,
        QStringLiteral("insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'ZECA', 836)"));

    // The partial gauge ends at a maximum and progress of 999, not at the screen count of 373.
    EXPECT_EQ(view.steps, QStringList{"20 - INCLUI TELA"});
    EXPECT_EQ(view.partial.MaxValue(), 999);
    EXPECT_EQ(view.partial.Progress(), 999);
    EXPECT_EQ(view.processed, 999);
    EXPECT_EQ(view.total.Progress(), 22);
    EXPECT_EQ(view.messages.last().number, 261);
}

// With no branch controlling stock, the administrator query is not sent and no grant is inserted.
// Only two statements per screen follow the two clearing ones, giving 2 + 373 * 2. The
// administrators' old grants are still deleted, leaving only the clerk's.
TEST_F(ScreenCatalogueStep, WithoutStockBranchesOnlyTheScreensGoIn) {
    db.load(QStringLiteral("update FIL set CTL_EST = 'Não'"));
    run(20);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_EQ(scalar("select count(*) from TEL"), "373");
    EXPECT_EQ(grants("true"), GrantsOfTheClerk);
    EXPECT_EQ(db.journal.entries().size(), 2 + 373 * 2);
}

// The gauge starts at 1: pass i fails showing i + 1, the clearing showing 1. What went in stays.
TEST_F(ScreenCatalogueStep, AFailureNamesItsPassAndLeavesTheCatalogueAsFarAsItGot) {
    // One way to break the database before the step runs, with the pass number expected to open
    // num_err, a fragment of the database's message, the TEL row count afterwards and the last
    // statement sent.
    struct Case {
        const char* name;
        const char* damage;
        const char* num_err;
        const char* message;
        const char* screens;
        const char* last;
    };
    // Dropping USU_ACE fails the first statement and leaves the two seeded TEL rows. Without
    // CTL_EST, the branch query fails in the pass for screen 1, after TEL was cleared and screen 1
    // inserted. Refusing 101 leaves the 40 screens below 100 plus 100, so 41 rows. Refusing grants
    // to 400 fails on ANA's grant after TEL got 40 + 115 + 1 = 156 rows, screen 400 included.
    const Case cases[] = {
        {"clearing", "drop table USU_ACE", "1", "usu_ace", "2",
         "delete from USU_ACE where USU_IDT = (select IDT from USU where IDT = USU_ACE.USU_IDT and "
         "ADM = 'Sim')"},
        {"missing column", "alter table FIL drop column CTL_EST", "2", "ctl_est", "1",
         "select COD as FIL_COD from FIL where CTL_EST = 'Sim' order by COD"},
        {"refused screen", "alter table TEL add constraint TEL_SEM_101 check (NUM <> 101)", "102",
         "tel_sem_101", "41",
         "insert into TEL (NUM, NME, DES) values (101, 'CAD_AGN_CNT', 'Cadastro de Agenda - "
         "Contatos')"},
        {"refused grant", "alter table USU_ACE add constraint SEM_400 check (TEL_NUM <> 400)",
         "401", "sem_400", "156",
         "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'ANA', 400)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database and view for each case, so damage from one case never reaches the next
        // and the fixture's db stays untouched.
        ErpDatabase damaged;
        damaged.load(Instalacao);
        damaged.schema.exec(QString::fromUtf8(c.damage));
        RecordingView v;
        run(20, damaged, v);

        EXPECT_TRUE(erro);
        // The pass number and two CRLF pairs open num_err, and the same text follows "i = " in the
        // single message the view receives.
        const QString prefix = QString::fromLatin1(c.num_err) + QStringLiteral("\r\n\r\n");
        EXPECT_TRUE(num_err.startsWith(prefix)) << num_err.toStdString();
        EXPECT_TRUE(num_err.contains(QLatin1String(c.message))) << num_err.toStdString();
        EXPECT_EQ(damaged.journal.entries().last().statement, QString::fromUtf8(c.last));
        EXPECT_EQ(damaged.schema.scalar("select count(*) from TEL"), QLatin1String(c.screens));
        EXPECT_EQ(v.total.Progress(), 1);
        ASSERT_EQ(v.messages.size(), 1);
        EXPECT_EQ(v.messages[0].number, 265);
        EXPECT_TRUE(v.messages[0].extra.startsWith(
            QStringLiteral("\r\n20 - INCLUI TELA\r\n\r\ni = ") + prefix));
    }
}
