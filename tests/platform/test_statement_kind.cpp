/*
 * Checks, case by case, how SQL text is sorted before it runs. KindOf gives one of five kinds.
 * AdvancesSequence tells whether a sequence's NEXTVAL is taken. ChangedTable and RowChangeOf name
 * the table a row change touches and how it is changed. CompiledObjectOf names a stored program or
 * view. Each test walks a table of statements and expected answers in one loop, so a new case
 * needs only a new row. All four are free functions of the text alone, with no connection or
 * shared state between calls.
 */
#include "platform/db/StatementKind.h"

#include <gtest/gtest.h>

using platform::db::ChangedTable;
using platform::db::KindOf;
using platform::db::StatementKind;

// The first keyword decides the kind, after leading blanks, comments, an opening parenthesis or a
// <<label>> are passed over. A WITH clause still reads as Read. An anonymous block, labelled or
// not, is sorted with the DDL that commits implicitly, while ALTER SESSION and LOCK TABLE stay
// Other. An empty text and a word that merely starts with a keyword fall to Other too.
TEST(StatementKind, WhatOracleCommitsImplicitlyIsToldByTheStatement) {
    const std::pair<const char*, StatementKind> cases[] = {
        {"select * from ROM", StatementKind::Read},
        {"  (select 1 from dual)", StatementKind::Read},
        {"with X as (select 1 from dual) select * from X", StatementKind::Read},
        {"update ROM set QDE=0 where QDE is null", StatementKind::ChangesRows},
        {"UPDATE ( SELECT bxa.PSO_LIQ FROM PDT_PED_ITE_BXA bxa ) upd SET upd.PSO_LIQ = 0",
         StatementKind::ChangesRows},
        {"insert into TEL (NUM) values (1)", StatementKind::ChangesRows},
        {"delete from USU_LOG where PID = 1", StatementKind::ChangesRows},
        {"merge into ROM using X on (1 = 1) when matched then update set QDE = 0",
         StatementKind::ChangesRows},
        {"-- a comment\n/* and another */ update ROM set QDE = 0", StatementKind::ChangesRows},
        {" create sequence SEQ increment by 1 start with 1 nocache order ",
         StatementKind::CommitsImplicitly},
        {"create or replace procedure P as begin null; end;", StatementKind::CommitsImplicitly},
        {"alter table PDT add OLD_CAMPO Date", StatementKind::CommitsImplicitly},
        {"drop table TMP purge", StatementKind::CommitsImplicitly},
        {"rename A to B", StatementKind::CommitsImplicitly},
        {"truncate table TMP", StatementKind::CommitsImplicitly},
        {"grant select on TEL to PUBLIC", StatementKind::CommitsImplicitly},
        {"revoke select on TEL from PUBLIC", StatementKind::CommitsImplicitly},
        {"comment on table TEL is 'Telas'", StatementKind::CommitsImplicitly},
        {"begin update ROM set QDE = 0; commit; end;", StatementKind::CommitsImplicitly},
        {"declare n number; begin null; end;", StatementKind::CommitsImplicitly},
        {"<<principal>> begin update ROM set QDE = 0; commit; end;",
         StatementKind::CommitsImplicitly},
        {" <<p>>\ndeclare n number; begin null; end;", StatementKind::CommitsImplicitly},
        {"commit", StatementKind::EndsTransaction},
        {"ROLLBACK", StatementKind::EndsTransaction},
        {"savepoint A", StatementKind::EndsTransaction},
        // A session setting commits nothing.
        {"ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/RR'", StatementKind::Other},
        {"lock table ROM in exclusive mode", StatementKind::Other},
        {"", StatementKind::Other},
        // A word that only begins like a keyword is not that keyword.
        {"updated ROM", StatementKind::Other},
    };
    // Streaming the statement into each failure names the row that broke, since all rows share one
    // EXPECT.
    for (const auto& [statement, kind] : cases)
        EXPECT_EQ(KindOf(QString::fromUtf8(statement)), kind) << statement;
}

TEST(StatementKind, SequenceAdvanceIsToldOutsideLiterals) {
    // Only NEXTVAL counts, in any case and with blanks around the dot. CURRVAL, a quoted literal
    // holding the same words, and a column that happens to be called NEXTVAL do not count.
    const std::pair<const char*, bool> cases[] = {
        {"insert into TEL (NUM) values (SEQ_TEL.NEXTVAL)", true},
        {"select seq_tel . nextval as N from dual", true},
        {"select SEQ_TEL.CURRVAL from dual", false},
        {"insert into LOG (TXT) values ('SEQ.NEXTVAL')", false},
        {"update TEL set NEXTVAL = 1", false},
    };
    for (const auto& [statement, advances] : cases)
        EXPECT_EQ(platform::db::AdvancesSequence(QString::fromUtf8(statement)), advances)
            << statement;
}

// The table comes back in upper case whatever case the statement uses. For an update of a
// subquery, the table is the one in its FROM, not the alias after the parenthesis. A leading
// comment and a DELETE without FROM are handled as well.
TEST(StatementKind, ChangedTableOfEachKindOfChange) {
    using platform::db::RowChange;
    struct Case {
        const char* statement;
        const char* table;
        RowChange change;
    };
    // A statement that changes no rows, a query or DDL alike, must give an empty name together
    // with RowChange::None.
    const Case cases[] = {
        {"update ROM set QDE=0", "ROM", RowChange::Update},
        {"update rom set QDE=0", "ROM", RowChange::Update},
        {"UPDATE ( SELECT bxa.PSO_LIQ AS old_PSO_LIQ FROM PDT_PED_ITE_BXA bxa JOIN PDT pdt ON "
         "pdt.COD = bxa.PDT_COD ) upd SET upd.old_PSO_LIQ = 0",
         "PDT_PED_ITE_BXA", RowChange::Update},
        {"insert into USU_ACE (FIL_COD) values (1)", "USU_ACE", RowChange::Insert},
        {"delete from TEL", "TEL", RowChange::Delete},
        {" /* c */ delete TEL where NUM = 1", "TEL", RowChange::Delete},
        {"merge into ROM r using X on (1 = 1) when matched then update set QDE = 0", "ROM",
         RowChange::Merge},
        {"select * from ROM", "", RowChange::None},
        {"create table ENSAIO (COD NUMBER(6))", "", RowChange::None},
    };
    for (const Case& c : cases) {
        // The table and the change are checked on the same text, so the two functions must agree
        // on which statements change rows.
        EXPECT_EQ(ChangedTable(QString::fromUtf8(c.statement)), QString::fromUtf8(c.table))
            << c.statement;
        EXPECT_EQ(platform::db::RowChangeOf(QString::fromUtf8(c.statement)), c.change)
            << c.statement;
    }
}

// Oracle's names in its dictionary: unquoted names in upper case, quoted ones as written, the
// owner's schema left out; the type as USER_OBJECTS and USER_ERRORS spell it.
TEST(StatementKind, CompiledObjectIsNamedAsOraclesDictionaryNamesIt) {
    using platform::db::CompiledObject;
    struct Case {
        const char* statement;
        const char* name; // nullptr: no stored program nor view
        const char* type;
    };
    // Modifiers such as OR REPLACE, EDITIONABLE, FORCE, NOFORCE and IF NOT EXISTS, and comments
    // between them, are skipped before the object type is read. Tables, materialized views and
    // synonyms yield nothing, as do broken headers such as "create or procedure" and an empty
    // quoted name. So does create text that sits only inside a literal or an EXECUTE IMMEDIATE
    // string.
    const Case cases[] = {
        {"create or replace procedure Acerta_Peso as begin null; end;", "ACERTA_PESO", "PROCEDURE"},
        {"CREATE PROCEDURE \"Acerta Peso\" IS BEGIN NULL; END;", "Acerta Peso", "PROCEDURE"},
        {"create or replace function f return number is begin return 1; end;", "F", "FUNCTION"},
        {"create package PKG as procedure P; end;", "PKG", "PACKAGE"},
        {"create or replace package body talorin.pkg as procedure P is begin null; end; end;",
         "PKG", "PACKAGE BODY"},
        {"create or replace editionable trigger TRG_ROM before insert on ROM begin null; end;",
         "TRG_ROM", "TRIGGER"},
        {"create or replace type T_PESO as object (V number);", "T_PESO", "TYPE"},
        {"create type body \"TALORIN\".\"t_peso\" as end;", "t_peso", "TYPE BODY"},
        {"create or replace force view V_ROM as select * from ROM", "V_ROM", "VIEW"},
        {"create or replace noforce noneditionable view v_rom as select 1 a from dual", "V_ROM",
         "VIEW"},
        {"/* nova */ create -- versão 2\n or replace procedure P is begin null; end;", "P",
         "PROCEDURE"},
        {"create procedure if not exists P as begin null; end;", "P", "PROCEDURE"},
        {"create table T (A number)", nullptr, nullptr},
        {"create materialized view MV as select 1 from dual", nullptr, nullptr},
        {"create or replace synonym S for T", nullptr, nullptr},
        {"create or procedure P as begin null; end;", nullptr, nullptr},
        {"create procedure (", nullptr, nullptr},
        {"create view \"\" as select 1 from dual", nullptr, nullptr},
        {"begin execute immediate 'create procedure P as begin null; end;'; end;", nullptr,
         nullptr},
        {"select 'create procedure P' from dual", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const auto object = platform::db::CompiledObjectOf(QString::fromUtf8(c.statement));
        // A null name marks a row where no object may be found, so the result is compared with
        // std::nullopt rather than with a CompiledObject built from null pointers.
        if (c.name)
            EXPECT_EQ(object, (CompiledObject{c.name, c.type})) << c.statement;
        else
            EXPECT_EQ(object, std::nullopt) << c.statement;
    }
}
