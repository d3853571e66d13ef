#include "platform/db/OracleEmulation.h"

#include <gtest/gtest.h>

using platform::db::TranslateForPostgres;

TEST(OracleTranslation, RewritesOnlyWhatPostgresCannotRun) {
    const std::pair<const char*, const char*> cases[] = {
        {"rename ROM_OLD to ROM", "alter table ROM_OLD rename to ROM"},
        {"rename SEQ_A to SEQ_B", "alter table SEQ_A rename to SEQ_B"},
        {"drop table TMP purge", "drop table TMP"},
        {"alter table PDT modify NME VARCHAR2 (60)",
         "alter table PDT alter column NME type varchar(60) using NME::text::varchar(60)"},
        {"alter table PDT modify PSO_LIQ NUMBER (10,2)",
         "alter table PDT alter column PSO_LIQ type numeric(10,2) using "
         "PSO_LIQ::text::numeric(10,2)"},
        // A date takes no size: left for the database to refuse, as Oracle does.
        {"alter table ROM modify DTA DATE (8)",
         "alter table ROM alter column DTA type DATE (8) using DTA::text::DATE (8)"},
        {" create sequence SEQ_ROM increment by 1 start with 41 nocache order ",
         " create sequence SEQ_ROM increment by 1 start with 41 "},
        {"create table X (A NUMBER(3) not null, B VARCHAR2(40 CHAR), C DATE, D NUMBER, "
         "E number(*,2), F varchar2 (10) default 'DATE NUMBER(2)')",
         "create table X (A numeric(3) not null, B varchar(40), C timestamp(0), D numeric, "
         "E numeric(38,2), F varchar(10) default 'DATE NUMBER(2)')"},
        {"alter table PDT add OLD_CAMPO Date", "alter table PDT add OLD_CAMPO timestamp(0)"},
        {"alter table PDT add OLD_CAMPO VARCHAR2 (40)",
         "alter table PDT add OLD_CAMPO varchar(40)"},
        // An update through a join view: the view's columns go back to their base columns, the
        // table whose columns are set is updated, the other joins in FROM.
        {"UPDATE ( SELECT bxa.PSO_LIQ AS old_PSO_LIQ, bxa.PSO_BRU AS old_PSO_BRU, bxa.QDE, "
         "pdt.PSO_LIQ AS PDT_PSO_LIQ, pdt.PSO_AGR AS PDT_PSO_AGR FROM PDT_PED_ITE_BXA bxa JOIN PDT "
         "pdt ON pdt.FIL_COD = bxa.FIL_COD AND pdt.COD = bxa.PDT_COD WHERE (pdt.PSO_LIQ IS NULL "
         "AND "
         "bxa.PSO_LIQ <> bxa.QDE) OR (pdt.PSO_LIQ IS NOT NULL AND bxa.PSO_LIQ <> bxa.QDE * "
         "pdt.PSO_LIQ) ) upd SET upd.old_PSO_LIQ = CASE WHEN upd.PDT_PSO_LIQ IS NULL THEN upd.QDE "
         "ELSE upd.QDE * upd.PDT_PSO_LIQ END, upd.old_PSO_BRU = CASE WHEN upd.PDT_PSO_LIQ IS NULL "
         "THEN upd.QDE ELSE upd.QDE * (upd.PDT_PSO_LIQ + NVL(upd.PDT_PSO_AGR, 0)) END",
         "UPDATE PDT_PED_ITE_BXA bxa SET PSO_LIQ = CASE WHEN pdt.PSO_LIQ IS NULL THEN bxa.QDE ELSE "
         "bxa.QDE * pdt.PSO_LIQ END, PSO_BRU = CASE WHEN pdt.PSO_LIQ IS NULL THEN bxa.QDE ELSE "
         "bxa.QDE * (pdt.PSO_LIQ + NVL(pdt.PSO_AGR, 0)) END FROM PDT pdt WHERE pdt.FIL_COD = "
         "bxa.FIL_COD AND pdt.COD = bxa.PDT_COD AND ((pdt.PSO_LIQ IS NULL AND bxa.PSO_LIQ <> "
         "bxa.QDE) OR (pdt.PSO_LIQ IS NOT NULL AND bxa.PSO_LIQ <> bxa.QDE * pdt.PSO_LIQ))"},
        {"update (select e.NME as N, f.NME as FN from PDT e join FIL f on f.COD = e.FIL_COD where "
         "f.COD = 1) v set v.FN = 'x, ''v.N''' || v.N",
         "UPDATE FIL f SET NME = 'x, ''v.N''' || e.NME FROM PDT e WHERE f.COD = e.FIL_COD AND "
         "(f.COD = 1)"},
        // A view column that is not in the select list, or a set over two tables: left as written.
        {"update (select e.NME as N from PDT e join FIL f on f.COD = e.FIL_COD where 1 = 1) v set "
         "v.X = 1",
         "update (select e.NME as N from PDT e join FIL f on f.COD = e.FIL_COD where 1 = 1) v set "
         "v.X = 1"},
        {"update (select e.NME as N, f.NME as FN from PDT e join FIL f on f.COD = e.FIL_COD where "
         "1 = 1) v set v.N = 'a', v.FN = 'b'",
         "update (select e.NME as N, f.NME as FN from PDT e join FIL f on f.COD = e.FIL_COD where "
         "1 = 1) v set v.N = 'a', v.FN = 'b'"},
        // Everything else passes unchanged, Oracle's type names inside queries included.
        {"select NUMBER, DATE from X", "select NUMBER, DATE from X"},
        {"update PDT set NME = 'rename A to B'", "update PDT set NME = 'rename A to B'"},
        {"alter table T rename column A to B", "alter table T rename column A to B"},
        {"alter table T add constraint T_PK  primary key (A)",
         "alter table T add constraint T_PK  primary key (A)"},
        {"drop index T_PK ", "drop index T_PK "},
        {"insert into TEL (NUM) values (SEQ_TEL.NEXTVAL)",
         "insert into TEL (NUM) values (nextval('SEQ_TEL'))"},
        // A stored procedure without parameters becomes PL/pgSQL's; "end P" loses its name, which
        // PL/pgSQL would take for a label.
        {"create or replace procedure ACERTA_PESO as begin update PDT set PSO = 0 where PSO < 0; "
         "end ACERTA_PESO;",
         "create or replace procedure ACERTA_PESO() language plpgsql as $oracle$begin update PDT "
         "set PSO = 0 where PSO < 0; end;$oracle$"},
        {"CREATE EDITIONABLE PROCEDURE P IS\n  n NUMBER(3);\n  t VARCHAR2(10);\nBEGIN\n  n := 1;"
         "\nEND;",
         "create procedure P() language plpgsql as $oracle$declare n numeric(3);\n  t "
         "varchar(10); BEGIN\n  n := 1;\nEND;$oracle$"},
        // With parameters, or without the closing ';': left as written, for PostgreSQL to refuse.
        {"create procedure P (n in number) as begin null; end;",
         "create procedure P (n in number) as begin null; end;"},
        {"create procedure P as begin null; end", "create procedure P as begin null; end"},
    };
    for (const auto& [oracle, postgres] : cases)
        EXPECT_EQ(TranslateForPostgres(QString::fromLatin1(oracle)), QString::fromLatin1(postgres))
            << oracle;
}

// Statements PostgreSQL takes as written and Oracle refuses before running them.
TEST(OracleTranslation, RefusesWhatOracleRefuses) {
    const std::pair<const char*, const char*> cases[] = {
        {"delete from ROM where NUM = 1;", "ORA-00911"},
        {"select 1 from FIL ; ", "ORA-00911"},
        {"begin dbms_output.put_line('x'); end", "PLS-00103"},
        {"select NME from FIL where COD = :cod", "ORA-01008"},
        {"update ROM set QDE = :QDE where NUM = 1", "ORA-01008"},
        {"", "ORA-00900"},
        {"  \r\n ", "ORA-00900"},
        {"-- nada", "ORA-00900"},
        // Taken: a ';' or a colon inside a literal, a comment or a quoted name, a block's "end;",
        // PL/SQL's assignment.
        {"update TEL set NME = 'a; b' where COD = 1", ""},
        {"update TEL set NME = 'às 12:30' where COD = 1 -- fim;", ""},
        {"select \"A:B\" from FIL", ""},
        {"declare n number; begin n := 1; end;", ""},
        {"BEGIN dbms_application_info.set_module('m', null); END ;", ""},
        // A stored program is PL/SQL, ended by its own ';'; a view is SQL.
        {"create or replace procedure P as begin null; end P;", ""},
        {"create or replace package body PKG as end;", ""},
        {"create or replace view V as select 1 A from dual;", "ORA-00911"},
        {"select 1 from FIL", ""},
    };
    for (const auto& [statement, code] : cases) {
        const QString refusal = platform::db::OracleRefusal(QString::fromLatin1(statement));
        if (*code)
            EXPECT_TRUE(refusal.startsWith(QLatin1String(code)))
                << statement << ": " << refusal.toStdString();
        else
            EXPECT_EQ(refusal, QString()) << statement;
    }
}

// '' is NULL to Oracle; beside || it is the empty text, as Oracle's || takes NULL.
TEST(OracleTranslation, EmptyTextIsNull) {
    const std::pair<const char*, const char*> cases[] = {
        {"update ROM set OBS = '' where NUM = 1", "update ROM set OBS = NULL where NUM = 1"},
        {"insert into T values ('', 'a''''b', '''')",
         "insert into T values (NULL, 'a''''b', '''')"},
        {"select NME from FIL where SGL <> ''", "select NME from FIL where SGL <> NULL"},
        {"select 'it''s' from FIL", "select 'it''s' from FIL"},
        {"update T set A = B || '' || C", "update T set A = B || '' || C"},
    };
    for (const auto& [oracle, postgres] : cases)
        EXPECT_EQ(TranslateForPostgres(QString::fromLatin1(oracle)), QString::fromLatin1(postgres))
            << oracle;
}
