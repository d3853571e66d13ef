#include "platform/db/Busy.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DryRun.h"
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
    // The session's settings go to the journal like any statement, before the query's own.
    QVector<platform::db::JournalEntry> expected;
    for (const QString& setting : connection.SessionStatements())
        expected.append(platform::db::JournalEntry{"FDConnection", setting});
    expected.append(
        platform::db::JournalEntry{"fdqry_Funcao", "select NME from PDT where COD = 1"});
    EXPECT_EQ(journal.entries(), expected);
}

// The server's own limits: the lock limit and its margin, the longest the server takes for the
// longest the setting allows, none for a limit of 0; the check for a client that is gone.
TEST_F(Database, SessionCarriesTheServersOwnLimits) {
    for (const auto& [limit, lockTimeout] :
         {std::pair{600, "610s"}, std::pair{2147483647, "2147483647ms"}, std::pair{0, "0"}}) {
        SCOPED_TRACE(limit);
        connection.Close();
        connection.SetLockLimit(limit);
        Query query(connection, QStringLiteral("fdqry_Funcao"), FetchMode::All);
        query.Open(QStringLiteral("select current_setting('lock_timeout') as LT, "
                                  "current_setting('client_connection_check_interval') as CI"));
        EXPECT_EQ(query.FieldByName(QStringLiteral("LT")).AsString(), lockTimeout);
        EXPECT_EQ(query.FieldByName(QStringLiteral("CI")).AsString(), "2s");
    }
}

TEST_F(Database, RefusedStatementRaisesTheDriversMessageAndLeavesTheConnectionUsable) {
    Query atualiza(connection, QStringLiteral("fdqry_Atualiza"));
    set(atualiza, QStringLiteral("insert into PDT (COD) values (1)"));
    try {
        atualiza.ExecSQL();
        ADD_FAILURE() << "duplicate key accepted";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("duplicate key"))) << error.what();
        EXPECT_EQ(error.kind(), platform::db::ErrorKind::Other);
    }
    // The kind comes with the error from the driver, as the callers ask for it.
    for (const auto& [statement, kind] :
         {std::pair{"select * from NAO_EXISTE", platform::db::ErrorKind::NoSuchObject},
          std::pair{"select * from pg_authid", platform::db::ErrorKind::NoPrivilege}}) {
        set(atualiza, QString::fromLatin1(statement));
        try {
            atualiza.Open();
            ADD_FAILURE() << statement << " ran";
        } catch (const DatabaseError& error) {
            EXPECT_EQ(error.kind(), kind) << error.what();
        }
        EXPECT_FALSE(atualiza.Active());
    }

    set(atualiza, QStringLiteral("update PDT set NME = 'Caqui' where COD = 2"));
    atualiza.ExecSQL();
    EXPECT_EQ(schema.scalar(QStringLiteral("select NME from PDT where COD = 2")),
              QStringLiteral("Caqui"));            // committed at once, seen from another session
    EXPECT_EQ(journal.statements().size(), 2 + 4); // the session's two settings, then ours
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
    // A name beyond ASCII, in another case, and one that only looks alike.
    set(query,
        QStringLiteral("select NME as \"DESCRIÇÃO\", COD as \"C@D\" from PDT where COD = 2"));
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("descrição")).AsString(), QStringLiteral("Pera"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("c@d")).AsInteger(), 2);
    EXPECT_THROW(query.FieldByName(QStringLiteral("C`D")), platform::Exception);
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

// A schema that does not exist is said as such, not as the first table found missing; the
// connection stays closed.
TEST_F(Database, MissingSchemaIsNamedOnTheFirstStatement) {
    for (QString& param : connection.Params())
        if (param.startsWith(QLatin1String("Schema="), Qt::CaseInsensitive))
            param = QStringLiteral("Schema=nao_existe");
    Query query(connection, QStringLiteral("q"));
    set(query, QStringLiteral("select COD from PDT"));
    try {
        query.Open();
        ADD_FAILURE() << "opened";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), "O esquema nao_existe não existe nesta base de dados");
    }
    EXPECT_FALSE(connection.Connected());
}

// PostgreSQL's driver puts the error's code in parentheses after its text; an error without a code
// leaves no empty pair behind. Qt's own refusal of an empty statement still says something.
TEST(DatabaseConnection, DriverMessageHasNoEmptyCode) {
    using platform::db::DriverMessage;
    EXPECT_EQ(DriverMessage(QSqlError("QPSQL: x", "ERROR:  falhou\n(42P01)")),
              "ERROR:  falhou\n(42P01)");
    EXPECT_EQ(DriverMessage(QSqlError("QPSQL: x", "server closed the connection\n()")),
              "server closed the connection");
    EXPECT_EQ(DriverMessage(QSqlError()), "o driver recusou o comando sem dizer por quê");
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

// Oracle's driver tells no size for a select read on demand: its line gives no rows, and the rows
// the caller read are journaled once it is closed, however it is closed. A select fetched whole on
// open is counted on its own line.
TEST_F(Database, SelectReadOnDemandJournalsTheRowsReadWhenClosed) {
    Query auxiliar(connection, QStringLiteral("fdqry_Auxiliar"));
    Query funcao(connection, QStringLiteral("fdqry_Funcao"), FetchMode::All);
    const QString all = QStringLiteral("select COD from PDT order by COD");
    const QString two = QStringLiteral("select COD from PDT where COD < 3 order by COD");
    const QString none = QStringLiteral("select COD from PDT where COD > 3");
    set(auxiliar, all);
    auxiliar.Open();
    auxiliar.Next();
    set(funcao, two);
    funcao.Open();
    set(auxiliar, two); // closes the first select after two of its three rows
    auxiliar.Open();
    while (!auxiliar.Eof())
        auxiliar.Next();
    auxiliar.Close();
    auxiliar.Close();
    set(auxiliar, none);
    auxiliar.Open();
    connection.Close();

    QStringList reads;
    for (const auto& read : journal.reads())
        reads.append(
            QStringLiteral("%1 %2: %3").arg(read.query).arg(read.rows).arg(read.statement));
    EXPECT_EQ(reads, (QStringList{"fdqry_Auxiliar 2: " + all, "fdqry_Auxiliar 2: " + two,
                                  "fdqry_Auxiliar 0: " + none}));
    QStringList lines;
    for (const auto& record : journal.records())
        if (record.statement.startsWith(QLatin1String("select")))
            lines.append(QStringLiteral("%1 %2").arg(record.query).arg(record.rows));
    EXPECT_EQ(lines, (QStringList{"fdqry_Auxiliar -1", "fdqry_Funcao 2", "fdqry_Auxiliar -1",
                                  "fdqry_Auxiliar -1"}));
}

// Queries keep their cursors from one statement to the next: a closed connection takes them back,
// a reopened one gives new ones, and a query may outlive its connection.
TEST_F(Database, QueriesGoOnAcrossAReopenedConnectionAndMayOutliveIt) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings.append(text); });
    {
        Query funcao(connection, QStringLiteral("fdqry_Funcao"), FetchMode::All);
        Query auxiliar(connection, QStringLiteral("fdqry_Auxiliar"));
        for (int round = 0; round < 2; ++round) {
            set(funcao, QStringLiteral("select NME from PDT where COD = 2"));
            funcao.Open();
            set(auxiliar, QStringLiteral("select count(*) as N from PDT"));
            auxiliar.Open();
            EXPECT_EQ(funcao.FieldByName(QStringLiteral("NME")).AsString(), QStringLiteral("Pera"));
            EXPECT_EQ(auxiliar.FieldByName(QStringLiteral("N")).AsInteger(), 3);
            connection.Close();
            EXPECT_FALSE(connection.Connected());
        }
    }
    auto gone = std::make_unique<Connection>(QStringLiteral("outra"));
    gone->Params() = schema.params();
    auto orphan = std::make_unique<Query>(*gone, QStringLiteral("q"));
    set(*orphan, QStringLiteral("select COD from PDT"));
    orphan->Open();
    gone.reset();
    orphan.reset();
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList());
}

// An error raised while the rows are fetched is the statement's failure, never the end of its
// rows, whether the rows are all fetched on open or one by one.
TEST_F(Database, ErrorWhileFetchingRaisesInEitherFetchMode) {
    for (const FetchMode mode : {FetchMode::All, FetchMode::OnDemand}) {
        journal.clear();
        Query query(connection, QStringLiteral("q"), mode);
        set(query, QStringLiteral("select 10/(3-n) as V from generate_series(1,5) n"));
        try {
            query.Open();
            for (; !query.Eof(); query.Next())
                query.FieldByName(QStringLiteral("V"));
            ADD_FAILURE() << "rows read to their end past a division by zero";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("division by zero")))
                << error.what();
        }
        EXPECT_FALSE(query.Active());
        ASSERT_FALSE(journal.records().isEmpty());
        EXPECT_TRUE(journal.records().last().error.contains(QStringLiteral("division by zero")));
    }
}

// The schema's owner logs in with its password however the entries are spelt; the password is
// never among the entries written down.
TEST_F(Database, ParametersAreReadWithBlanksAndInAnyCase) {
    QStringList params;
    for (const QString& entry : schema.params()) {
        const auto param = platform::db::SplitParam(entry);
        params.append(QStringLiteral("  %1 =  %2 ").arg(param.name.toLower(), param.value));
    }
    connection.Params() = params;
    Query query(connection, QStringLiteral("q"), FetchMode::All);
    set(query, QStringLiteral("select count(*) as N from PDT"));
    query.Open();
    EXPECT_EQ(query.FieldByName(QStringLiteral("N")).AsInteger(), 3);

    const QString shown = platform::db::ParamsWithoutPassword(params).join(u';');
    EXPECT_TRUE(shown.contains(QStringLiteral("schema=") + schema.name())) << shown.toStdString();
    EXPECT_FALSE(shown.contains(schema.password())) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("password"), Qt::CaseInsensitive));
    // A password typed without its name is not shown either.
    EXPECT_EQ(platform::db::ParamsWithoutPassword({QStringLiteral("DriverID=PG"), "segredo"}),
              QStringList{QStringLiteral("DriverID=PG")});
}

TEST(DatabaseConnection, UnreadableParameterIsNamedBeforeConnecting) {
    struct Caso {
        const char* entry;
        const char* cause;
    };
    for (const Caso& caso :
         {Caso{"Port=54x", "Port inválido: '54x'"}, Caso{"Port=0", "Port inválido: '0'"},
          Caso{"Pasword=segredo", "desconhecido: Pasword"}, Caso{"segredo", "sem nome"},
          Caso{"Password=\"segredo", "Password: as aspas do valor não se fecham"}}) {
        Connection connection(QStringLiteral("FDConnection"));
        connection.Params() = {QStringLiteral("DriverID=PG"), QString::fromUtf8(caso.entry)};
        try {
            connection.Open();
            ADD_FAILURE() << caso.entry << " accepted";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(caso.cause))) << error.what();
            EXPECT_FALSE(error.message().contains(QStringLiteral("segredo"))) << error.what();
        }
    }
}

// What the emulation refuses or reads as Oracle does, each a case PostgreSQL alone would take.
TEST_F(Database, EmulationIsAsStrictAsOracle) {
    Query atualiza(connection, QStringLiteral("fdqry_Atualiza"));
    const auto refused = [&](const QString& statement, const char* code) {
        set(atualiza, statement);
        try {
            atualiza.ExecSQL();
            ADD_FAILURE() << statement.toStdString() << " accepted";
        } catch (const DatabaseError& error) {
            EXPECT_TRUE(error.message().startsWith(QLatin1String(code))) << error.what();
        }
    };
    refused(QStringLiteral("update PDT set PSO = 1 where COD = 1;"), "ORA-00911");
    refused(QStringLiteral("update PDT set PSO = :PSO where COD = 1"), "ORA-01008");
    EXPECT_EQ(schema.scalar(QStringLiteral("select PSO from PDT where COD = 1")),
              QStringLiteral("18.125"));

    // '' stored is NULL, and compares as NULL.
    set(atualiza, QStringLiteral("insert into PDT (COD, NME, PSO) values (4, '', '')"));
    atualiza.ExecSQL();
    EXPECT_EQ(schema.scalar(QStringLiteral("select NME is null and PSO is null from PDT where COD "
                                           "= 4")),
              QStringLiteral("true"));

    // An update through a join view needs a key of the joined table in the join: PDT joined to
    // itself by name is not key-preserved, by its key it is.
    schema.exec(QStringLiteral("create table ITE (SEQ numeric(4) primary key, PDT_COD "
                               "numeric(6), NME varchar(40), PSO numeric(12,3));"
                               "insert into ITE values (1, 2, 'Pera', null)"));
    const QString porNome = QStringLiteral(
        "update (select i.PSO as PSO_ITE, p.PSO from ITE i join PDT p on p.NME = i.NME where "
        "p.PSO is not null) v set v.PSO_ITE = v.PSO");
    refused(porNome, "ORA-01779");
    set(atualiza, QString(porNome).replace(QStringLiteral("p.NME = i.NME"),
                                           QStringLiteral("p.COD = i.PDT_COD")));
    atualiza.ExecSQL();
    EXPECT_EQ(schema.scalar(QStringLiteral("select PSO from ITE")), QStringLiteral("0.1"));

    // The dictionary lists the columns of views, as Oracle's does.
    schema.exec(QStringLiteral("create view PDT_NOMES as select COD, NME from PDT"));
    Query funcao(connection, QStringLiteral("fdqry_Funcao"), FetchMode::All);
    set(funcao, QStringLiteral("select COLUMN_NAME from USER_TAB_COLUMNS where TABLE_NAME = "
                               "'PDT_NOMES' order by COLUMN_ID"));
    funcao.Open();
    QStringList columns;
    for (; !funcao.Eof(); funcao.Next())
        columns.append(funcao.FieldByName(QStringLiteral("COLUMN_NAME")).AsString());
    EXPECT_EQ(columns, (QStringList{"COD", "NME"}));
}

namespace {

// What a dry run told, in order.
class RecordingSimulation : public platform::db::SimulationObserver {
public:
    void RowsChanged(const QString& statement, qint64 rows) override {
        told.append(QStringLiteral("%1 rows: %2").arg(rows).arg(statement));
    }
    void Withheld(const QString& statement, const QString& reason) override {
        told.append(QStringLiteral("withheld: ") + statement + (reason.isEmpty() ? "" : " | ") +
                    reason.left(reason.indexOf(u'\n')));
    }
    void Failed(const QString& statement, const QString&) override {
        told.append(QStringLiteral("failed: ") + statement);
    }
    void SequenceAdvanced(const QString& statement) override {
        told.append(QStringLiteral("sequence: ") + statement);
    }

    QStringList told;
};

} // namespace

TEST_F(Database, SimulationRollsEverythingBackAndWithholdsWhatOracleWouldCommit) {
    const QString antes = schema.scalar(QStringLiteral(
        "select string_agg(COD || '|' || NME || '|' || PSO, ';' order by COD) from PDT"));
    for (const bool como_oracle : {false, true}) {
        SCOPED_TRACE(como_oracle ? "Oracle's rule" : "PostgreSQL's");
        RecordingSimulation simulacao;
        journal.clear();
        Query atualiza(connection, QStringLiteral("fdqry_Atualiza"));
        auto dryRun = std::make_unique<platform::db::DryRun>(connection, simulacao, como_oracle);
        for (const char* statement :
             {"update PDT set PSO = 0 where COD < 3", "create table NOVA (COD numeric(6))",
              "commit", "delete from PDT where COD = 3", "insert into NOVA values (1)"}) {
            set(atualiza, QString::fromLatin1(statement));
            atualiza.ExecSQL();
        }
        // Seen from another session, nothing has changed while the transaction is open.
        EXPECT_EQ(schema.scalar(QStringLiteral("select count(*) from PDT where PSO = 0")), "0");
        dryRun->End();

        QStringList esperado{"2 rows: update PDT set PSO = 0 where COD < 3"};
        esperado << (como_oracle ? "withheld: create table NOVA (COD numeric(6))" : "");
        esperado << "withheld: commit"
                 << "1 rows: delete from PDT where COD = 3";
        // Without the table a real run would have made, the insert fails and only it is undone.
        esperado << (como_oracle ? "withheld: insert into NOVA values (1) | ERROR:  relation "
                                   "\"nova\" does not exist"
                                 : "1 rows: insert into NOVA values (1)");
        esperado.removeAll(QString());
        EXPECT_EQ(simulacao.told, esperado);
        EXPECT_EQ(journal.withheld().size(), como_oracle ? 2 : 1);
        // Once something was withheld, each change runs behind a savepoint, and the insert that
        // failed was undone alone.
        if (como_oracle) {
            EXPECT_EQ(
                journal.statements(),
                (QStringList{"update PDT set PSO = 0 where COD < 3",
                             "SAVEPOINT MANUTENCAO_SIMULACAO", "delete from PDT where COD = 3",
                             "SAVEPOINT MANUTENCAO_SIMULACAO", "insert into NOVA values (1)",
                             "ROLLBACK TO SAVEPOINT MANUTENCAO_SIMULACAO"}));
        }
        EXPECT_EQ(journal.statements().contains("create table NOVA (COD numeric(6))"),
                  !como_oracle);

        EXPECT_EQ(schema.scalar(QStringLiteral("select string_agg(COD || '|' || NME || '|' || "
                                               "PSO, ';' order by COD) from PDT")),
                  antes);
        EXPECT_EQ(schema.scalar(QStringLiteral("select count(*) from information_schema.tables "
                                               "where table_name = 'nova' and table_schema = '") +
                                schema.name() + u'\''),
                  "0");
        // The connection commits as before once the dry run is over.
        EXPECT_EQ(connection.dryRun(), nullptr);
    }
}

// Oracle's driver commits on success through a result made outside a transaction, a select's
// included: queries that ran before the dry run began must not commit inside it, nor those of the
// dry run after it ended.
TEST_F(Database, QueriesFromBeforeADryRunCommitNothingInsideItUnderOraclesDriverModel) {
    const auto retrato = [this] {
        return schema.scalar(QStringLiteral(
            "select string_agg(COD || '|' || NME || '|' || PSO, ';' order by COD) from PDT"));
    };
    const QString antes = retrato();
    Query funcao(connection, QStringLiteral("fdqry_Funcao"), FetchMode::All);
    Query atualiza(connection, QStringLiteral("fdqry_Atualiza"));
    funcao.Open(QStringLiteral("select count(*) as N from PDT"));
    set(atualiza, QStringLiteral("update PDT set PSO = PSO where COD = 1"));
    atualiza.ExecSQL();
    {
        RecordingSimulation simulacao;
        platform::db::DryRun dryRun(connection, simulacao, true);
        set(atualiza, QStringLiteral("update PDT set PSO = 0 where COD < 3"));
        atualiza.ExecSQL();
        funcao.Open(QStringLiteral("select count(*) as N from PDT where PSO = 0"));
        EXPECT_EQ(funcao.FieldByName(QStringLiteral("N")).AsInteger(), 2);
        set(atualiza, QStringLiteral("delete from PDT where COD = 3"));
        atualiza.ExecSQL();
        dryRun.End();
    }
    EXPECT_EQ(retrato(), antes);
    // And after it, each statement commits as before.
    set(atualiza, QStringLiteral("update PDT set NME = 'Caqui' where COD = 2"));
    atualiza.ExecSQL();
    EXPECT_EQ(schema.scalar(QStringLiteral("select NME from PDT where COD = 2")), "Caqui");
}

// A sequence's next value is taken for good: the dry run sends the statement and says so.
TEST_F(Database, DryRunToldWhatTakesASequencesNextValue) {
    Query atualiza(connection, QStringLiteral("fdqry_Atualiza"));
    for (const char* statement :
         {"create sequence SEQ_ENSAIO", "create table ENSAIO (N numeric(6))"}) {
        set(atualiza, QString::fromLatin1(statement));
        atualiza.ExecSQL();
    }
    RecordingSimulation simulacao;
    platform::db::DryRun dryRun(connection, simulacao, true);
    set(atualiza, QStringLiteral("insert into ENSAIO (N) values (SEQ_ENSAIO.NEXTVAL)"));
    atualiza.ExecSQL();
    dryRun.End();
    EXPECT_EQ(simulacao.told,
              (QStringList{"1 rows: insert into ENSAIO (N) values (SEQ_ENSAIO.NEXTVAL)",
                           "sequence: insert into ENSAIO (N) values (SEQ_ENSAIO.NEXTVAL)"}));
    EXPECT_EQ(schema.scalar(QStringLiteral("select count(*) from ENSAIO")), "0");
}

// A rollback that failed is never followed by the session's normal end (on Oracle, a commit): the
// session is abandoned, and the connection never opens again.
TEST_F(Database, FailedRollbackAbandonsTheSessionForGood) {
    Query atualiza(connection, QStringLiteral("fdqry_Atualiza"), FetchMode::All);
    atualiza.Open(QStringLiteral("select pg_backend_pid() as PID"));
    const QString session = atualiza.FieldByName(QStringLiteral("PID")).AsString();
    {
        RecordingSimulation simulacao;
        platform::db::DryRun dryRun(connection, simulacao, true);
        set(atualiza, QStringLiteral("update PDT set NME = 'Caqui' where COD = 2"));
        atualiza.ExecSQL();
        schema.scalar(QStringLiteral("select pg_terminate_backend(%1)").arg(session));
        try {
            dryRun.End();
            ADD_FAILURE() << "rollback on a terminated session went through";
        } catch (const DatabaseError& error) {
            EXPECT_FALSE(error.message().isEmpty());
        }
        connection.Abandon();
    }
    EXPECT_FALSE(connection.Connected());
    set(atualiza, QStringLiteral("select 1 as UM"));
    try {
        atualiza.Open();
        ADD_FAILURE() << "an abandoned connection opened again";
    } catch (const DatabaseError& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("abandonada"))) << error.what();
    }
    EXPECT_EQ(schema.scalar(QStringLiteral("select NME from PDT where COD = 2")), "Pera");
}

// A statement that finds its session gone has Qt's driver close the connection: neither the next
// statement nor the rollback may open a new session, where the statement would be committed at
// once and the rollback would undo nothing of the lost session's.
TEST_F(Database, TransactionWhoseSessionIsLostIsNotContinuedInANewOne) {
    Query atualiza(connection, QStringLiteral("fdqry_Atualiza"));
    RecordingSimulation simulacao;
    platform::db::DryRun dryRun(connection, simulacao, false);
    set(atualiza, QStringLiteral("update PDT set NME = 'Caqui' where COD = 2"));
    atualiza.ExecSQL();
    set(atualiza, QStringLiteral("select pg_terminate_backend(pg_backend_pid())"));
    EXPECT_THROW(atualiza.ExecSQL(), DatabaseError);
    set(atualiza, QStringLiteral("update PDT set NME = 'Kiwi' where COD = 3"));
    try {
        atualiza.ExecSQL();
        ADD_FAILURE() << "a statement of the transaction ran in a new session";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.kind(), platform::db::ErrorKind::ConnectionLost) << error.what();
    }
    EXPECT_THROW(dryRun.End(), DatabaseError);
    connection.Abandon();
    EXPECT_EQ(schema.scalar(QStringLiteral("select string_agg(NME, ', ' order by COD) from PDT")),
              "Maçã Fuji, Pera, Uva");
}

TEST_F(Database, FailedStatementInASimulationIsToldAndRaisedAndTheRollbackLeavesNothing) {
    RecordingSimulation simulacao;
    Query atualiza(connection, QStringLiteral("fdqry_Atualiza"));
    platform::db::DryRun dryRun(connection, simulacao, true);
    set(atualiza, QStringLiteral("update PDT set NME = 'Caqui' where COD = 2"));
    atualiza.ExecSQL();
    set(atualiza, QStringLiteral("insert into PDT (COD) values (1)"));
    EXPECT_THROW(atualiza.ExecSQL(), DatabaseError);
    dryRun.End();
    EXPECT_EQ(simulacao.told, (QStringList{"1 rows: update PDT set NME = 'Caqui' where COD = 2",
                                           "failed: insert into PDT (COD) values (1)"}));
    EXPECT_EQ(schema.scalar(QStringLiteral("select NME from PDT where COD = 2")), "Pera");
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
