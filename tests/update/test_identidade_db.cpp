/*
 * Exercises the update's identity handling on a scratch ERP database. It covers reading the
 * company name and the encrypted data version at start-up, and writing the new version and backup
 * scripts when a run ends. The Installation fixture resets the start-up, update and identity
 * globals around each case, seeds company 1 and version 15, and clears the journal. runTo16 drives
 * a whole Atualizacao towards version 16 through a fresh RecordingView and reports whether a step
 * failed.
 */
#include "base/Estado_Inicio.h"
#include "platform/db/DatabaseError.h"
#include "platform/os/Process.h"
#include "shared/Criptografa.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/RecordingView.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TemporaryDrives.h"
#include "update/Atualizacao.h"
#include "update/Identidade.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

class Installation : public ::testing::Test {
protected:
    void SetUp() override {
        Reinicia_Estado_Inicio();
        Reinicia_Estado_Atualizacao();
        Reinicia_Identidade();
        db.load(QStringLiteral("insert into FIL (COD, NME, SGL) values (1, 'Pomar_Coxilha_Fria', "
                               "'PCF');"
                               "insert into FIL (COD, NME, SGL) values (2, 'Nda', 'X');"
                               "insert into CFG (VER_DAD) values ('") +
                Criptografa("C", "15", Chave) + QStringLiteral("')"));
        // Drops the seeding statements, so journal checks see only the case's own statements.
        db.journal.clear();
    }
    void TearDown() override {
        Reinicia_Estado_Atualizacao();
        Reinicia_Identidade();
    }

    QString storedVersion() const { return db.schema.scalar("select VER_DAD from CFG"); }

    // One run towards version 16 with version handling as given; answers whether a step failed.
    bool runTo16(bool versionHandling, const Plano_Atualizacao& plano = {}) {
        // Val_Atu_Ver is global and is read by the run, so it is set before the run is built.
        Val_Atu_Ver = versionHandling;
        // A fresh view for each run, so messages and blocks come from that run alone.
        view = RecordingView();
        view.targetVersion = QStringLiteral("16");
        Atualizacao run(view, db.dados, plano);
        run.Executa();
        EXPECT_FALSE(run.Em_Andamento());
        return run.Erro;
    }

    RecordingView view;

    TemporaryDrives drives;
    ScriptedDialogs dialogs;
    ErpDatabase db;
};

// Contents of the manual backup script, or empty when the run wrote none.
QByteArray manualBackup() {
    QFile script(TemporaryDrives::host(QStringLiteral("C:\\Vindara\\Dados\\0-Backup.bat")));
    return script.open(QIODevice::ReadOnly) ? script.readAll() : QByteArray();
}

} // namespace

TEST_F(Installation, StartUpReadsCompanyAndVersion) {
    Le_Empresa(db.dados);
    Le_Versao_Dados(db.dados);
    EXPECT_EQ(TVindaraToStr(Ide_Emp), QStringLiteral("Pomar_Coxilha_Fria"));
    EXPECT_EQ(Ver_Dad_Atu, 15);
    EXPECT_EQ(db.journal.statements(), (QStringList{"select NME, SGL from FIL where COD = 1",
                                                    "select VER_DAD as VER_DAD_ATU from CFG"}));
    EXPECT_TRUE(db.dados.fdqry_Funcao.Active()); // left open on the version
}

TEST_F(Installation, UnreadableIdentityOrVersionRaises) {
    const QString fifteen = Criptografa("C", "15", Chave);
    const QString letters = Criptografa("C", "1a", Chave);
    struct Case {
        QString setup;
        bool versao; // which read fails
    };
    // Company cases: a name changed only in case or by a trailing space makes Le_Empresa throw, as
    // does a missing FIL. Version cases: no CFG row, text that does not decipher, a deciphered
    // value with letters, or no CFG table.
    const Case cases[] = {
        {"update FIL set NME = 'Pomar_coxilha_fria' where COD = 1", false},
        {"update FIL set NME = 'Nda ' where COD = 1", false},
        {"delete from CFG", true},
        {"update CFG set VER_DAD = '4D'", true},
        {"update CFG set VER_DAD = 'XYZ1'", true},
        {"update CFG set VER_DAD = '" + letters + "'", true},
        {"drop table CFG", true},
        {"drop table FIL", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup.toStdString());
        // Each case builds its own database, so damage from one case never reaches the next.
        ErpDatabase fresh;
        fresh.load(QStringLiteral("insert into FIL (COD, NME) values (1, 'Pomar_Coxilha_Fria');"
                                  "insert into CFG values ('") +
                   fifteen + QStringLiteral("');") + c.setup);
        if (c.versao) {
            EXPECT_NO_THROW(Le_Empresa(fresh.dados));
            EXPECT_THROW(Le_Versao_Dados(fresh.dados), platform::Exception);
            // An undecipherable version names its column and the text it held.
            if (c.setup.startsWith("update CFG")) {
                const QString stored = fresh.schema.scalar("select VER_DAD from CFG");
                try {
                    Le_Versao_Dados(fresh.dados);
                } catch (const platform::Exception& erro) {
                    EXPECT_TRUE(erro.message().startsWith(
                        "A versão de dados em CFG.VER_DAD não pôde ser decifrada: '" + stored +
                        "' ("))
                        << erro.message().toStdString();
                }
            }
        } else {
            EXPECT_THROW(Le_Empresa(fresh.dados), platform::Exception);
        }
    }
}

// Without Schema= the names are the login's own schema's: one without the ERP's tables is said to
// be so, where a connection naming its schema keeps the database's own words.
TEST_F(Installation, MissingCompanyTableWithoutASchemaSaysTheConnectionNamesNone) {
    db.schema.exec(QStringLiteral("drop table FIL"));
    struct Case {
        bool esquema;
        QString causa;
    };
    const Case cases[] = {
        {true, QStringLiteral("relation \"fil\" does not exist")},
        {false, QStringLiteral("A conexão não indica o esquema (Schema=), e o esquema do próprio "
                               "usuário %1 não tem as tabelas do ERP: a tabela FIL não existe nele")
                    .arg(db.schema.name())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.esquema);
        Tdm dados;
        dados.FDConnection.Params().clear();
        // Copies the login's parameters but leaves out Schema= in the second case. Names then
        // resolve in the login's own schema, which lacks FIL.
        for (const QString& parametro : db.schema.params())
            if (c.esquema || !parametro.startsWith(QLatin1String("Schema=")))
                dados.FDConnection.Params().append(parametro);
        try {
            Le_Empresa(dados);
            ADD_FAILURE() << "FIL was read";
        } catch (const platform::db::DatabaseError& erro) {
            EXPECT_TRUE(erro.message().contains(c.causa)) << erro.message().toStdString();
            EXPECT_EQ(erro.kind(), platform::db::ErrorKind::NoSuchObject);
        }
    }
}

TEST_F(Installation, SuccessfulRunWritesTheTargetVersionThenTheBackupScripts) {
    db.load(QStringLiteral("insert into PRM_GER values ('D:\\Backup')"));
    Ide_Emp = StrToTVindara(QStringLiteral("Pomar_Coxilha_Fria"));
    // Set directly, because the dump file name is built from this name in upper case after the
    // target version.
    EXPECT_FALSE(runTo16(true));
    EXPECT_EQ(storedVersion(), Criptografa("C", "16", Chave));
    // The version is written first; then PRM_GER is read for the backup folder the scripts use.
    EXPECT_EQ(db.journal.statements(),
              (QStringList{"update CFG set VER_DAD = '" + Criptografa("C", "16", Chave) + "'",
                           "select PST_BKP from PRM_GER"}));
    EXPECT_TRUE(manualBackup().endsWith("\"D:\\Backup\\Vindara\\16-POMAR_COXILHA_FRIA.DMP\"\r\n"));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_EQ(view.messages.last().number, 261);
}

TEST_F(Installation, ScriptFailureIsReportedAndTheRunStillEndsInSuccess) {
    db.load(QStringLiteral("drop table PRM_GER"));
    // Reset before and after, so no other case's termination request is seen.
    platform::os::ResetTermination();
    // Without PRM_GER the scripts fail: a BACKUP/RESTORE dialog shows and termination is
    // requested. The run still succeeds and the version is 16.
    EXPECT_FALSE(runTo16(true));
    EXPECT_EQ(storedVersion(), Criptografa("C", "16", Chave));
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_TRUE(dialogs.shown[0].request.text.startsWith(QStringLiteral("BACKUP/RESTORE")));
    EXPECT_TRUE(platform::os::Terminated());
    platform::os::ResetTermination();
    EXPECT_EQ(view.messages.last().number, 261);
}

TEST_F(Installation, SupportMachineWritesTheVersionButNoScripts) {
    Maq_Sup = true;
    // A support machine writes the version but neither reads PRM_GER nor writes a script.
    EXPECT_FALSE(runTo16(true));
    EXPECT_EQ(storedVersion(), Criptografa("C", "16", Chave));
    EXPECT_EQ(db.journal.statements(),
              QStringList{"update CFG set VER_DAD = '" + Criptografa("C", "16", Chave) + "'"});
    EXPECT_TRUE(manualBackup().isEmpty());
    EXPECT_EQ(view.messages.last().number, 261);
}

TEST_F(Installation, NothingIsWrittenWhenTheRunFailedOrVersionHandlingIsOff) {
    const QString before = storedVersion();
    // With version handling off the run succeeds and writes nothing.
    EXPECT_FALSE(runTo16(false));
    EXPECT_EQ(view.messages.last().number, 261);

    Plano_Atualizacao failing;
    failing.Liga(5).etapa_05.Em_Todos({"X", "A NUMBER(2)", "NAO_EXISTE"});
    EXPECT_TRUE(runTo16(true, failing));
    EXPECT_EQ(view.messages.last().number, 265);
    EXPECT_EQ(storedVersion(), before);
    // The journal is not cleared between the two runs, so these filters cover both runs.
    EXPECT_TRUE(db.journal.statements().filter("CFG").isEmpty());
    EXPECT_TRUE(db.journal.statements().filter("PRM_GER").isEmpty());
}

TEST_F(Installation, RefusedVersionWriteLeavesTheRun) {
    db.load(QStringLiteral("drop table CFG"));
    // A failed version write throws out of Executa, so no end message is shown; input had already
    // been unblocked.
    EXPECT_THROW(runTo16(true), platform::db::DatabaseError);
    EXPECT_TRUE(view.messages.isEmpty());
    EXPECT_EQ(view.blocks.last(), false); // input was given back first
}
