#include "platform/db/DryRun.h"
#include "tests/support/StepTest.h"
#include "tests/support/TemporaryDrives.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using ObjectSteps = StepTest;

// C:\ of the steps' paths, in a temporary folder.
class FileSteps : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        prepare();
    }

    // A fresh C:\Dados with files and a folder, and C:\Fora beside it.
    void prepare() {
        ASSERT_TRUE(QDir(c).removeRecursively());
        ASSERT_TRUE(QDir(c).mkpath("Dados/Sub.tmp"));
        ASSERT_TRUE(QDir(c).mkpath("Fora"));
        for (const char* name : {"Dados/a.tmp", "Dados/B.TMP", "Dados/manter.txt",
                                 "Dados/REL_2023_jan.txt", "Dados/xREL.csv", "Fora/a.tmp"})
            touch(name);
    }

    void touch(const QString& name) {
        QFile file(c + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList entries(const QString& folder) const {
        QStringList names = QDir(c + folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        names.sort(Qt::CaseInsensitive);
        return names;
    }
    static QStringList sorted(QStringList names) {
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    // Runs a file step on a fresh C:\Dados: it succeeds, and C:\Fora beside it then holds fora.
    void runOnFreshFolder(const Plano_Atualizacao& p,
                          const QStringList& fora = {QStringLiteral("a.tmp")}) {
        prepare();
        RecordingView v;
        Atualizacao atualizacao(v, db.dados, p);
        atualizacao.Executa();
        EXPECT_FALSE(atualizacao.Erro);
        EXPECT_EQ(v.messages.last().number, 261);
        EXPECT_EQ(entries("Fora"), fora);
    }

    TemporaryDrives drives;
    const QString c = TemporaryDrives::host("C:\\");
};

} // namespace

// Each drop happens in pass 1; passes 2 to 100 find nothing to drop. An absent object is no error.
TEST_F(ObjectSteps, DropStepsDropWhatExistsOnce) {
    struct Case {
        int etapa;
        const char* dropped; // the statement sent, or nullptr for an absent object
        const char* remaining;
    };
    db.load(QStringLiteral("create table VELHA (A NUMBER(3));create sequence SEQ_VELHA"));
    const Case cases[] = {
        {10, "drop table VELHA purge",
         "select count(*) from pg_tables where schemaname = current_schema() and tablename = "
         "'velha'"},
        {10, nullptr, nullptr},
        {11, "drop sequence SEQ_VELHA",
         "select count(*) from pg_sequences where schemaname = current_schema() and sequencename = "
         "'seq_velha'"},
        {11, nullptr, nullptr},
        {12, "alter table PDT drop column PSO_AGR",
         "select count(*) from information_schema.columns where table_schema = current_schema() "
         "and table_name = 'pdt' and column_name = 'pso_agr'"},
        {12, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.etapa);
        db.journal.clear();
        Plano_Atualizacao p;
        p.Liga(c.etapa);
        p.etapa_10.Em_Todos(c.dropped ? "VELHA" : "NAO_EXISTE");
        p.etapa_11.Em_Todos(c.dropped ? "SEQ_VELHA" : "SEQ_NAO_EXISTE");
        p.etapa_12.Em_Todos({"PDT", c.dropped ? "PSO_AGR" : "NAO_EXISTE"});
        RecordingView v;
        Atualizacao atualizacao(v, db.dados, p);
        atualizacao.Executa();
        ASSERT_FALSE(atualizacao.Erro) << atualizacao.Num_Err.toStdString();
        const QStringList statements = db.journal.statements();
        const QStringList drops = statements.filter(QRegularExpression("^(drop|alter)"));
        EXPECT_EQ(drops, c.dropped ? QStringList{c.dropped} : QStringList{});
        EXPECT_EQ(statements.size() - drops.size(), 100); // one check per pass
        if (c.remaining) {
            EXPECT_EQ(scalar(c.remaining), "0");
        }
        EXPECT_EQ(v.messages.last().number, 261);
    }
}

TEST_F(ObjectSteps, GaugeOnlyStepsSendNothing) {
    for (const int etapa : {13, 17}) {
        SCOPED_TRACE(etapa);
        RecordingView v;
        Plano_Atualizacao p;
        Atualizacao atualizacao(v, db.dados, p.Liga(etapa));
        atualizacao.Executa();
        EXPECT_EQ(v.steps, QStringList{Atualizacao::Legenda_Etapa(etapa)});
        EXPECT_EQ(v.partial.Progress(), 100);
        EXPECT_TRUE(sent().isEmpty());
    }
}

// Each matching file goes; folders, other files and other folders stay.
TEST_F(FileSteps, DeleteFileRemovesEachMatchOfTheMaskAndNothingElse) {
    struct Case {
        const char* mask;
        QStringList left;
    };
    const Case cases[] = {
        {"C:\\Dados\\*.tmp", {"REL_2023_jan.txt", "Sub.tmp", "manter.txt", "xREL.csv"}},
        {"C:\\Dados\\manter.txt", {"REL_2023_jan.txt", "Sub.tmp", "a.tmp", "B.TMP", "xREL.csv"}},
        {"C:\\Nao_Existe\\*.tmp",
         {"REL_2023_jan.txt", "Sub.tmp", "a.tmp", "B.TMP", "manter.txt", "xREL.csv"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        Plano_Atualizacao p;
        p.Liga(14).etapa_14.Em_Todos(c.mask);
        runOnFreshFolder(p);
        EXPECT_EQ(entries("Dados"), sorted(c.left));
    }
}

TEST_F(FileSteps, RenameFileKeepsTheNameUpToTheMarker) {
    struct Case {
        const char* folder;
        const char* ending;
        QStringList left;
        QStringList fora = {"a.tmp"};
    };
    const QStringList untouched{"REL_2023_jan.txt", "Sub.tmp", "a.tmp", "B.TMP",
                                "manter.txt",       "xREL.csv"};
    const Case cases[] = {
        // "_2" at 4 in REL_2023_jan.txt, absent from xREL.csv
        {"C:\\Dados\\",
         "novo.txt",
         {"REL_novo.txt", "Sub.tmp", "a.tmp", "B.TMP", "manter.txt", "novo.txt"}},
        // The ending is the build's own: one naming another folder is obeyed as it stands, and a
        // rename into a folder that does not exist fails unreported (REL..\Fora\x.txt).
        {"C:\\Dados\\",
         "..\\Fora\\x.txt",
         {"REL_2023_jan.txt", "Sub.tmp", "a.tmp", "B.TMP", "manter.txt"},
         {"a.tmp", "x.txt"}},
        {"C:\\Nao_Existe\\", "novo.txt", untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        Plano_Atualizacao p;
        p.Liga(15).etapa_15.No_Passo(1, {c.folder, "REL", "_2", c.ending});
        runOnFreshFolder(p, c.fora);
        EXPECT_EQ(entries("Dados"), sorted(c.left));
    }
}

TEST_F(FileSteps, FileStepsLeaveASupportMachinesFilesAlone) {
    Maq_Sup = true;
    plano.Liga(14).Liga(15);
    plano.etapa_14.Em_Todos("C:\\Dados\\*");
    plano.etapa_15.Em_Todos({"C:\\Dados\\", "", "", "x"});
    run(14);
    EXPECT_FALSE(erro);
    EXPECT_EQ(entries("Dados").size(), 6);
    EXPECT_EQ(view.steps, (QStringList{"14 - EXCLUI ARQUIVO", "15 - RENOMEIA ARQUIVO"}));
}

// Pass 1 replaces the text of each row; later passes find nothing. Each update is confined to
// the row just read, so that rows with different texts keep their own.
TEST_F(ObjectSteps, ReplaceTextChangesEachRowOnce) {
    db.load(QStringLiteral(
        "insert into TEL (NUM, NME, DES) values (1, 'frm_Rom', 'Cadastro de Romaneio');"
        "insert into TEL (NUM, NME, DES) values (2, 'frm_Sai', 'ROMANEIO de saída d''água');"
        "insert into TEL (NUM, NME, DES) values (3, 'frm_Pdt', 'Produtos');"
        "insert into TEL (NUM, NME, DES) values (11, 'frm_Rel', 'Relatório de romaneios')"));
    plano.etapa_16.Em_Todos({"TEL", "NUM", "DES", "NUM < 10", "romaneio", "Lote", "NUM < 10"});
    run(16);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_EQ(sent().filter(QRegularExpression("^select")).size(), 100);
    EXPECT_EQ(sent().first(), "select NUM, DES from TEL where NUM < 10 and upper(DES) like "
                              "'%ROMANEIO%' order by NUM");
    EXPECT_EQ(sent().filter(QRegularExpression("^update")),
              (QStringList{"update TEL set DES = 'Cadastro de Lote' where (NUM < 10) and NUM = '1'",
                           "update TEL set DES = 'Lote de saída d''água' where (NUM < 10) and NUM "
                           "= '2'"}));
    EXPECT_EQ(scalar("select string_agg(DES, ' | ' order by NUM) from TEL"),
              "Cadastro de Lote | Lote de saída d'água | Produtos | Relatório de romaneios");
}

TEST_F(ObjectSteps, RunStatementSendsWhatThePlanGivesForEachPass) {
    plano.etapa_18.No_Passo(3, "insert into FIL (COD, NME) values (7, 'Filial 7')");
    run(18);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_EQ(sent(), QStringList{"insert into FIL (COD, NME) values (7, 'Filial 7')"});
    EXPECT_EQ(scalar("select NME from FIL where COD = 7"), "Filial 7");

    // A blank statement is a build's mistake: it is sent, and the database's refusal fails the
    // step.
    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        Plano_Atualizacao branco;
        branco.Liga(18).etapa_18.No_Passo(4, blank);
        RecordingView v;
        db.journal.clear();
        Atualizacao falha(v, db.dados, branco);
        falha.Executa();
        EXPECT_TRUE(falha.Erro);
        EXPECT_EQ(falha.Num_Err, "4\r\n\r\nORA-00900: invalid SQL statement");
        EXPECT_EQ(sent(), QStringList{blank});
    }

    Plano_Atualizacao vazio;
    RecordingView v;
    db.journal.clear();
    Atualizacao(v, db.dados, vazio.Liga(18)).Executa();
    EXPECT_TRUE(sent().isEmpty());

    Plano_Atualizacao recusado;
    recusado.Liga(18).etapa_18.No_Passo(7, "insert into NAO_EXISTE values (1)");
    Atualizacao falha(v, db.dados, recusado);
    falha.Executa();
    EXPECT_TRUE(falha.Erro);
    EXPECT_TRUE(falha.Num_Err.startsWith("7\r\n\r\nERROR:  relation \"nao_existe\""))
        << falha.Num_Err.toStdString();
}

// Oracle creates a stored procedure that does not compile, INVALID, and its driver reports
// success: the step reads USER_ERRORS and USER_OBJECTS after it and fails with Oracle's lines, as
// a refused statement fails it. PostgreSQL compiles the body as it creates it but looks up no
// table before the procedure runs: for a body that updates a missing table, the test records, as
// the administrator, what Oracle's compiler records then. A warning alone fails nothing.
TEST_F(ObjectSteps, RunStatementFailsOnAStoredProgramThatDoesNotCompile) {
    const QString limpa = QStringLiteral("create or replace procedure ACERTA_PESO as begin update "
                                         "PDT set PSO_LIQ = 0 where PSO_LIQ < 0; end;");
    const QString quebrada = QStringLiteral("create or replace procedure ACERTA_ROMANEIO as begin "
                                            "update ROM_ANTIGO set PSO_LIQ = 0; end;");
    const auto registra = [this](const QString& objeto, int sequencia, int coluna,
                                 const QString& texto, const QString& tipo) {
        db.schema.execAsAdministrator(
            QStringLiteral("insert into oracle_compat.compilation_errors (owner, name, type, "
                           "sequence, line, position, text, attribute) values ('%1', '%2', "
                           "'PROCEDURE', %3, 1, %4, '%5', '%6')")
                .arg(db.schema.name(), objeto)
                .arg(sequencia)
                .arg(coluna)
                .arg(texto, tipo));
    };
    registra("ACERTA_PESO", 1, 23, "PLW-06010: keyword \"PESO\" used as a defined name", "WARNING");
    registra("ACERTA_ROMANEIO", 1, 43, "PL/SQL: ORA-00942: table or view does not exist", "ERROR");
    registra("ACERTA_ROMANEIO", 2, 36, "PL/SQL: SQL Statement ignored", "ERROR");
    // The dictionary is Oracle's to write, and the owner reads its own errors through USER_ERRORS
    // alone.
    for (const char* alheio : {"delete from oracle_compat.compilation_errors",
                               "select count(*) from oracle_compat.compilation_errors"})
        EXPECT_THROW(db.schema.exec(alheio), std::runtime_error) << alheio;

    plano.etapa_18.No_Passo(2, limpa);
    run(18);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_EQ(lastMessage(), 261);
    EXPECT_EQ(sent(), (QStringList{limpa,
                                   "select LINE, POSITION, TEXT from USER_ERRORS where NAME = "
                                   "'ACERTA_PESO' and TYPE = 'PROCEDURE' and ATTRIBUTE = 'ERROR' "
                                   "order by LINE, POSITION, SEQUENCE",
                                   "select STATUS from USER_OBJECTS where OBJECT_NAME = "
                                   "'ACERTA_PESO' and OBJECT_TYPE = 'PROCEDURE' and STATUS = "
                                   "'INVALID'"}));
    EXPECT_EQ(scalar("select STATUS from oracle_compat.user_objects where OBJECT_NAME = "
                     "'ACERTA_PESO' and OBJECT_TYPE = 'PROCEDURE'"),
              "VALID");

    plano = Plano_Atualizacao();
    plano.etapa_18.No_Passo(3, quebrada);
    run(18);
    const QString linhas = QStringLiteral("PROCEDURE ACERTA_ROMANEIO foi criado com erros de "
                                          "compilação:\r\nLINHA/COL ERRO\r\n1/36 PL/SQL: SQL "
                                          "Statement ignored\r\n1/43 PL/SQL: ORA-00942: table or "
                                          "view does not exist");
    EXPECT_TRUE(erro);
    EXPECT_EQ(num_err, "3\r\n\r\n" + linhas);
    EXPECT_EQ(lastMessage(), 265);
    EXPECT_TRUE(view.messages.last().extra.contains(linhas))
        << view.messages.last().extra.toStdString();
    EXPECT_EQ(scalar("select STATUS from oracle_compat.user_objects where OBJECT_NAME = "
                     "'ACERTA_ROMANEIO' and OBJECT_TYPE = 'PROCEDURE'"),
              "INVALID");
}

// A dry run with Oracle's rule does not send the procedure, which Oracle would commit, and so has
// nothing to check; without it PostgreSQL creates the procedure inside the transaction, and the
// check fails the step as in a real run.
TEST_F(ObjectSteps, DryRunChecksOnlyAStoredProgramItSent) {
    struct Observador : platform::db::SimulationObserver {
        void RowsChanged(const QString&, qint64) override {}
        void Withheld(const QString& instrucao, const QString&) override {
            retidas.append(instrucao);
        }
        void Failed(const QString&, const QString&) override {}
        void SequenceAdvanced(const QString&) override {}
        QStringList retidas;
    };
    const QString quebrada =
        QStringLiteral("create procedure ACERTA_ROMANEIO as begin update ROM_ANTIGO set PSO_LIQ = "
                       "0; end;");
    db.schema.execAsAdministrator(
        QStringLiteral("insert into oracle_compat.compilation_errors (owner, name, type, sequence, "
                       "line, position, text) values ('%1', 'ACERTA_ROMANEIO', 'PROCEDURE', 1, 1, "
                       "43, 'PL/SQL: ORA-00942: table or view does not exist')")
            .arg(db.schema.name()));
    plano.etapa_18.No_Passo(1, quebrada);
    for (const bool como_oracle : {true, false}) {
        SCOPED_TRACE(como_oracle);
        Observador observador;
        {
            platform::db::DryRun simulacao(db.dados.FDConnection, observador, como_oracle);
            run(18);
            simulacao.End();
        }
        EXPECT_EQ(erro, !como_oracle) << num_err.toStdString();
        EXPECT_EQ(observador.retidas, como_oracle ? QStringList{quebrada} : QStringList{});
        EXPECT_EQ(sent().size(), como_oracle ? 0 : 3);
        EXPECT_EQ(scalar("select count(*) from pg_proc where proname = 'acerta_romaneio'"), "0");
    }
}

// With the grants referring to the screen, only grants-first can succeed.
TEST_F(ObjectSteps, DeleteScreenDeletesItsGrantsFirst) {
    db.load(QStringLiteral(
        "insert into TEL (NUM, NME) values (12, 'frm_Velha');"
        "insert into TEL (NUM, NME) values (13, 'frm_Nova');"
        "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'ADMIN', 12);"
        "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (2, 'ADMIN', 12);"
        "insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (1, 'ADMIN', 13);"
        "alter table USU_ACE add constraint USU_ACE_TEL foreign key (TEL_NUM) references TEL "
        "(NUM)"));
    plano.etapa_19.No_Passo(1, 12);
    run(19);
    ASSERT_FALSE(erro) << num_err.toStdString();
    EXPECT_EQ(sent(), (QStringList{"delete from USU_ACE where TEL_NUM = '12'",
                                   "delete from TEL where NUM = '12'"}));
    EXPECT_EQ(db.journal.entries().first().query, "fdqry_Atualiza");
    EXPECT_EQ(scalar("select string_agg(NUM::text, ',') from TEL"), "13");
    EXPECT_EQ(scalar("select string_agg(TEL_NUM::text, ',') from USU_ACE"), "13");
}
