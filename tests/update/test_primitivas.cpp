/*
 * Tests the schema helper Primitivas against an emulated ERP database whose journal keeps each
 * statement together with the query object that sent it. The existence checks are expected to
 * query Oracle's USER_ dictionary views with exact-case names and doubled quotes. Schema changes
 * must go out verbatim, in the order called. Dropping a key is exercised three ways: no index
 * left, another index remaining, and no key to drop at all.
 */
#include "platform/db/DatabaseError.h"
#include "tests/support/ErpFixture.h"
#include "update/Primitivas.h"

#include <gtest/gtest.h>

using platform::db::DatabaseError;
using platform::db::JournalEntry;

namespace {

// Each test gets a fresh database and a Primitivas bound to it.
class SchemaPrimitives : public ::testing::Test {
protected:
    QStringList sent() const { return db.journal.statements(); }

    ErpDatabase db;
    // Declared after db, so db.dados is already built when esquema is initialised; members
    // initialise in declaration order.
    Primitivas esquema{db.dados};
};

} // namespace

TEST_F(SchemaPrimitives, ChecksAnswerFromTheDataDictionary) {
    // PDT is not created here, so the fixture database already has it. SO_NN has a NOT NULL column
    // but no key and no index.
    db.load(QStringLiteral("create table SO_NN (A NUMBER(3) not null, OLD_CAMPO VARCHAR2(10));"
                           "create sequence SEQ_ROM;"
                           "create index PDT_NME on PDT (NME)"));
    // After the clear, first() below is the first check rather than a load statement.
    db.journal.clear();
    EXPECT_TRUE(esquema.Existe_Tabela("PDT"));
    // Names are compared exactly; a lower-case name finds nothing.
    EXPECT_FALSE(esquema.Existe_Tabela("pdt"));
    EXPECT_FALSE(esquema.Existe_Tabela("NAO_EXISTE"));
    EXPECT_TRUE(esquema.Existe_Campo("PDT", "PSO_AGR"));
    EXPECT_FALSE(esquema.Existe_Campo("SO_NN", "old_campo"));
    EXPECT_TRUE(esquema.Existe_Campo("SO_NN", "OLD_CAMPO"));
    EXPECT_FALSE(esquema.Existe_Campo("NAO_EXISTE", "A"));
    // An empty table name answers false and does not throw.
    EXPECT_FALSE(esquema.Existe_Campo("", "A"));
    EXPECT_TRUE(esquema.Existe_Chave("PDT"));
    EXPECT_TRUE(esquema.Existe_Chave("SO_NN")); // its NOT NULL column counts as a constraint
    EXPECT_FALSE(esquema.Existe_Chave("CFG"));
    EXPECT_TRUE(esquema.Existe_Indice("PDT"));
    EXPECT_FALSE(esquema.Existe_Indice("SO_NN"));
    EXPECT_TRUE(esquema.Existe_Sequencia("SEQ_ROM"));
    EXPECT_FALSE(esquema.Existe_Sequencia("PDT"));

    // Pins both the query object and the exact text of the first check.
    EXPECT_EQ(db.journal.entries().first(),
              (JournalEntry{"fdqry_Funcao",
                            "select TABLE_NAME from USER_TABLES where TABLE_NAME = 'PDT'"}));
    const QStringList expected{
        "select COLUMN_NAME from USER_TAB_COLUMNS where TABLE_NAME = 'PDT'",
        "select CONSTRAINT_NAME from USER_CONSTRAINTS where TABLE_NAME = 'PDT'",
        "select INDEX_NAME from USER_INDEXES where TABLE_NAME = 'PDT'",
        "select SEQUENCE_NAME from USER_SEQUENCES where SEQUENCE_NAME = 'SEQ_ROM'"};
    // Uses contains rather than an exact list, since the other checks interleave their own
    // queries.
    for (const QString& statement : expected)
        EXPECT_TRUE(sent().contains(statement)) << statement.toStdString();
}

TEST_F(SchemaPrimitives, QuotesInsideNamesAreDoubled) {
    // With the quotes doubled, the name stays one literal, so the lookup finds no table.
    EXPECT_FALSE(esquema.Existe_Tabela("X' or '1'='1"));
    EXPECT_EQ(sent().last(),
              "select TABLE_NAME from USER_TABLES where TABLE_NAME = 'X'' or ''1''=''1'");
}

TEST_F(SchemaPrimitives, ChangesSendTheirStatementsAsBuilt) {
    // Cria_Tabela wraps the column list in parentheses; Cria_Chave names the key table + _PK.
    esquema.Cria_Tabela("EMB", "COD NUMBER(4) not null, DES VARCHAR2(30)");
    esquema.Cria_Chave("EMB", "COD");
    esquema.Renomeia_Campo("EMB", "DES", "NME");
    esquema.Exclui_Campo("EMB", "NME");
    esquema.Renomeia_Tabela("EMB", "EMB_OLD");
    esquema.Exclui_Tabela("EMB_OLD");
    // The sequence is created directly so the rename has something to act on.
    db.load(QStringLiteral("create sequence SEQ_A"));
    esquema.Renomeia_Sequencia("SEQ_A", "SEQ_B");
    esquema.Exclui_Sequencia("SEQ_B");
    esquema.Executa_SQL("update PDT set NME = 'x'");

    // The double space after EMB_PK is part of the expected text.
    EXPECT_EQ(sent(), (QStringList{"create table EMB (COD NUMBER(4) not null, DES VARCHAR2(30))",
                                   "alter table EMB add constraint EMB_PK  primary key (COD)",
                                   "alter table EMB rename column DES to NME",
                                   "alter table EMB drop column NME", "rename EMB to EMB_OLD",
                                   "drop table EMB_OLD purge", "rename SEQ_A to SEQ_B",
                                   "drop sequence SEQ_B", "update PDT set NME = 'x'"}));
    // Pins which query object carries the last statement and which carries the first.
    EXPECT_EQ(db.journal.entries().last().query, QStringLiteral("fdqry_Atualiza"));
    EXPECT_EQ(db.journal.entries().first().query, QStringLiteral("fdqry_Funcao"));
    // The drops took effect in the emulated dictionary, not just in the journal.
    EXPECT_FALSE(esquema.Existe_Tabela("EMB_OLD"));
    EXPECT_FALSE(esquema.Existe_Sequencia("SEQ_B"));
}

TEST_F(SchemaPrimitives, KeyDropEndsWhenNoIndexIsLeft) {
    // With no index left after the constraint drop, the index check ends the method and no drop
    // index follows.
    esquema.Exclui_Chave("ROM");
    EXPECT_EQ(sent(),
              (QStringList{"alter table ROM drop constraint ROM_PK ",
                           "select INDEX_NAME from USER_INDEXES where TABLE_NAME = 'ROM'"}));
    EXPECT_FALSE(esquema.Existe_Indice("ROM"));
}

TEST_F(SchemaPrimitives, KeyDropTriesTheKeyIndexWhenAnotherIndexRemains) {
    // With ROM_DTA present, the index check finds one, so a drop of ROM_PK's index is tried; it
    // throws after three statements, and ROM_DTA keeps Existe_Indice true.
    db.load(QStringLiteral("create index ROM_DTA on ROM (DTA)"));
    EXPECT_THROW(esquema.Exclui_Chave("ROM"), DatabaseError);
    EXPECT_EQ(sent().last(), QStringLiteral("drop index ROM_PK "));
    EXPECT_EQ(sent().size(), 3);
    EXPECT_TRUE(esquema.Existe_Indice("ROM"));
}

TEST_F(SchemaPrimitives, KeyDropOnATableWithOnlyNotNullFailsInItsFirstStatement) {
    // Existe_Chave counts the NOT NULL constraint, but there is no SO_NN_PK, so the very first
    // statement throws and nothing else is sent.
    db.load(QStringLiteral("create table SO_NN (A NUMBER(3) not null)"));
    ASSERT_TRUE(esquema.Existe_Chave("SO_NN"));
    db.journal.clear();
    try {
        esquema.Exclui_Chave("SO_NN");
        ADD_FAILURE() << "dropping a missing key succeeded";
    } catch (const DatabaseError& error) {
        // The emulated error names the constraint in lower case.
        EXPECT_TRUE(error.message().contains(QStringLiteral("so_nn_pk"))) << error.what();
    }
    EXPECT_EQ(sent(), QStringList{"alter table SO_NN drop constraint SO_NN_PK "});
}
