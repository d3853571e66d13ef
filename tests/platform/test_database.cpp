#include "platform/db/Busy.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/LockWatch.h"
#include "platform/db/Query.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using platform::db::Connection;
using platform::db::DatabaseError;
using platform::db::FetchMode;
using platform::db::Query;
using platform::db::StatementJournal;

namespace {

class Database : public ::testing::Test {
protected:
    void SetUp() override {
        schema.exec(QStringLiteral(
            "create table PDT (COD numeric(6) primary key, NME varchar(40), PSO numeric(12,3), "
            "DTA date);"
            "insert into PDT values (1, 'Maçã Fuji', 18.125, '31/12/2030');"
            "insert into PDT values (2, 'Pera', 0.1, null);"
            "insert into PDT values (3, 'Uva', 123456789.999, '01/01/2001')"));
        connection.Params() = schema.params();
        connection.SetJournal(&journal);
    }

    void set(Query& query, const QString& statement) {
        query.SQL().Clear();
        query.SQL().Add(statement);
    }

    FreshSchema schema;
    StatementJournal journal;
    Connection connection{QStringLiteral("FDConnection")};
};

} // namespace

TEST_F(Database, FirstStatementOpensTheConnection) {
    Query query(connection, QStringLiteral("fdqry_Funcao"), FetchMode::All);
    EXPECT_FALSE(connection.Connected());
    set(query, QStringLiteral("select NME from PDT where COD = 1"));
    EXPECT_FALSE(connection.Connected());
    query.Open();
    EXPECT_TRUE(connection.Connected());
    EXPECT_EQ(query.FieldByName(QStringLiteral("NME")).AsString(), QStringLiteral("Maçã Fuji"));
    EXPECT_EQ(journal.entries(), (QVector<platform::db::JournalEntry>{
                                     {"fdqry_Funcao", "select NME from PDT where COD = 1"}}));
}

TEST_F(Database, RefusedStatementRaisesTheDriversMessageAndLeavesTheConnectionUsable) {
    Query atualiza(connection, QStringLiteral("fdqry_Atualiza"));
    set(atualiza, QStringLiteral("insert into PDT (COD) values (1)"));
    try {
        atualiza.ExecSQL();
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("duplicate key"))) << error.what();
    }
    set(atualiza, QStringLiteral("select * from NAO_EXISTE"));
    EXPECT_THROW(atualiza.Open(), DatabaseError);
    EXPECT_FALSE(atualiza.Active());

    set(atualiza, QStringLiteral("update PDT set NME = 'Caqui' where COD = 2"));
    atualiza.ExecSQL();
    EXPECT_EQ(schema.scalar(QStringLiteral("select NME from PDT where COD = 2")),
              QStringLiteral("Caqui")); // committed at once, seen from another session
    EXPECT_EQ(journal.statements().size(), 3);
}

TEST_F(Database, FieldsByNameInAnyCaseAndInEveryForm) {
    Query query(connection, QStringLiteral("q"), FetchMode::All);
    set(query, QStringLiteral("select COD, NME, PSO, DTA from PDT order by COD"));
    query.Open();
    EXPECT_EQ(query.RecordCount(), 3);
    EXPECT_EQ(query.FieldByName(QStringLiteral("cod")).AsInteger(), 1);
    EXPECT_EQ(query.FieldByName(QStringLiteral("Pso")).AsString(), QStringLiteral("18.125"));
    EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("PSO")).AsFloat(), 18.125);
    EXPECT_EQ(query.FieldByName(QStringLiteral("DTA")).AsDateTime().date(), QDate(2030, 12, 31));
    query.Next();
    EXPECT_TRUE(query.FieldByName(QStringLiteral("DTA")).IsNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("PSO")).AsString(), QStringLiteral("0.100"));
    query.Next();
    // Exact text, where a binary float would not keep every digit.
    EXPECT_EQ(query.FieldByName(QStringLiteral("PSO")).AsString(), QStringLiteral("123456789.999"));
    EXPECT_THROW(query.FieldByName(QStringLiteral("NME")).AsInteger(), platform::ConvertError);
    EXPECT_THROW(query.FieldByName(QStringLiteral("NAO_EXISTE")), platform::Exception);
    query.Next();
    EXPECT_TRUE(query.Eof());
}

// NaN passed the range check and was cast to an integer (undefined behaviour).
TEST_F(Database, NumbersNoIntegerCanHoldAreRefused) {
    Query query(connection, QStringLiteral("q"), FetchMode::All);
    set(query, QStringLiteral("select 'NaN'::numeric as NAO_NUMERO, 'Infinity'::numeric as "
                              "INFINITO, 2147483648 as GRANDE, -2147483649 as PEQUENO, "
                              "-2147483648.9 as MINIMO"));
    query.Open();
    for (const char* nome : {"NAO_NUMERO", "INFINITO", "GRANDE", "PEQUENO"})
        EXPECT_THROW(query.FieldByName(QString::fromLatin1(nome)).AsInteger(),
                     platform::ConvertError)
            << nome;
    EXPECT_EQ(query.FieldByName(QStringLiteral("MINIMO")).AsInteger(), -2147483648);
}

TEST_F(Database, OnDemandQueryFetchesAsTheCallerSteps) {
    Query query(connection, QStringLiteral("q"), FetchMode::OnDemand);
    set(query, QStringLiteral("select COD from PDT order by COD"));
    query.Open();
    EXPECT_FALSE(query.IsEmpty());
    EXPECT_EQ(query.RecordCount(), 1);
    QList<int> codes;
    for (; !query.Eof(); query.Next())
        codes.append(query.FieldByName(QStringLiteral("COD")).AsInteger());
    EXPECT_EQ(codes, (QList<int>{1, 2, 3}));
    EXPECT_EQ(query.RecordCount(), 3);
}

TEST_F(Database, ReplacingTheStatementClosesTheQuery) {
    Query query(connection, QStringLiteral("fdqry_Funcao"), FetchMode::All);
    set(query, QStringLiteral("select NME from PDT where COD = 1"));
    query.Open();
    set(query, QStringLiteral("select COD as CODIGO from PDT where COD = 99"));
    EXPECT_FALSE(query.Active());
    query.Open();
    EXPECT_TRUE(query.IsEmpty());
    EXPECT_TRUE(query.Eof());
    EXPECT_TRUE(query.FieldByName(QStringLiteral("CODIGO")).IsNull());
    EXPECT_EQ(query.FieldByName(QStringLiteral("CODIGO")).AsString(), QString());
}

TEST_F(Database, SessionReadsDatesDayFirst) {
    Query query(connection, QStringLiteral("q"), FetchMode::All);
    set(query, QStringLiteral(
                   "select count(*) as N from PDT where DTA between '01/01/01' and '31/12/30'"));
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("N")).AsInteger(), 2);
}

TEST(DatabaseConnection, UnreachableServerRaisesOnTheFirstStatement) {
    Connection connection(QStringLiteral("FDConnection"));
    connection.Params() = {QStringLiteral("DriverID=PG"), QStringLiteral("Database=postgres"),
                           QStringLiteral("Server=/nonexistent-socket-dir"),
                           QStringLiteral("User_Name=postgres")};
    Query query(connection, QStringLiteral("q"));
    query.SQL().Add(QStringLiteral("select 1"));
    EXPECT_THROW(query.Open(), DatabaseError);
    EXPECT_FALSE(connection.Connected());
}

// Numbers go to Oracle as text and come back as text: whatever NLS_LANG the server or client has,
// the session reads and writes '12.5', and dates day first.
TEST(DatabaseConnection, SessionStatementsFixFormatsForTheDriver) {
    Connection oracle(QStringLiteral("FDConnection"));
    oracle.Params() = {QStringLiteral("DriverID=Ora"), QStringLiteral("Database=XE")};
    EXPECT_EQ(oracle.SessionStatements(),
              (QStringList{"ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,'",
                           "ALTER SESSION SET NLS_DATE_FORMAT = 'DD/MM/RR'"}));
    Connection postgres(QStringLiteral("FDConnection"));
    postgres.Params() = {QStringLiteral("DriverID=PG"), QStringLiteral("Schema=vindara")};
    EXPECT_EQ(postgres.SessionStatements(),
              (QStringList{"set DateStyle to 'ISO, DMY'",
                           "set search_path to \"vindara\", oracle_compat"}));
}

TEST_F(Database, EveryStatementIsBusyWhileItRuns) {
    QVector<bool> calls;
    platform::db::SetBusyHook([&calls](bool busy) { calls.append(busy); });
    Query query(connection, QStringLiteral("q"), FetchMode::All);
    set(query, QStringLiteral("select NME from PDT"));
    query.Open();
    set(query, QStringLiteral("update NAO_EXISTE set A = 1"));
    EXPECT_THROW(query.ExecSQL(), DatabaseError);
    platform::db::SetBusyHook({});
    EXPECT_EQ(calls, (QVector<bool>{true, false, true, false}));
}

// A query read row by row while other queries of the connection run statements keeps its rows.
TEST_F(Database, OnDemandRowsSurviveOtherStatementsInBetween) {
    Query auxiliar(connection, QStringLiteral("fdqry_Auxiliar"));
    Query atualiza(connection, QStringLiteral("fdqry_Atualiza"));
    set(auxiliar, QStringLiteral("select COD from PDT order by COD"));
    auxiliar.Open();
    QStringList seen;
    for (; !auxiliar.Eof(); auxiliar.Next()) {
        seen.append(auxiliar.FieldByName(QStringLiteral("COD")).AsString());
        set(atualiza, QStringLiteral("update PDT set PSO = PSO + 1 where COD = ") + seen.last());
        atualiza.ExecSQL();
    }
    EXPECT_EQ(seen, (QStringList{"1", "2", "3"}));
    EXPECT_EQ(schema.scalar(QStringLiteral("select sum(PSO) from PDT")),
              QStringLiteral("123456811.224"));
}

// What the lock watch knows of a session: its backend, followed when the connection is opened
// anew, and a cancel that, sent while no statement runs, falls on no later one.
TEST_F(Database, WatchedSessionIsTheConnectionsBackendAndAnIdleCancelFallsOnNothing) {
    Query query(connection, QStringLiteral("fdqry_Funcao"), FetchMode::All);
    const auto backend = [&] {
        set(query, QStringLiteral("select pg_backend_pid() as PID"));
        query.Open();
        return query.FieldByName(QStringLiteral("PID")).AsString();
    };
    const QString first = backend();
    const auto session = platform::db::MakeWatchedSession(connection);
    session->Follow(connection);
    EXPECT_EQ(session->Id(), first);

    QString problem;
    ASSERT_TRUE(session->Cancel(problem)) << problem.toStdString();
    set(query, QStringLiteral("select pg_sleep(0.3) is null as SLEPT"));
    EXPECT_NO_THROW(query.Open());

    connection.Close();
    const QString second = backend();
    session->Follow(connection);
    EXPECT_EQ(session->Id(), second);
    EXPECT_NE(second, first);

    Connection own(QStringLiteral("Vigia"));
    own.Params() = schema.params();
    EXPECT_FALSE(platform::db::MakeLockInspector(own)->Waiting(session->Id()).has_value());
}
