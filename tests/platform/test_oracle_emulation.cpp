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
        // Everything else passes unchanged, Oracle's type names inside queries included.
        {"select NUMBER, DATE from X", "select NUMBER, DATE from X"},
        {"update PDT set NME = 'rename A to B'", "update PDT set NME = 'rename A to B'"},
        {"alter table T rename column A to B", "alter table T rename column A to B"},
        {"alter table T add constraint T_PK  primary key (A)",
         "alter table T add constraint T_PK  primary key (A)"},
        {"drop index T_PK ", "drop index T_PK "},
    };
    for (const auto& [oracle, postgres] : cases)
        EXPECT_EQ(TranslateForPostgres(QString::fromLatin1(oracle)), QString::fromLatin1(postgres))
            << oracle;
}
