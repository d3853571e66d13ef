/*
 * Checks Gera_Backup_Restore, which writes the export parameters, the four backup batches, the
 * restore batch and the user-recreation SQL into the Dados script folder, reached through
 * TemporaryDrives. The fixture resets start-up, request and termination state, then seeds PRM_GER
 * with a backup folder. Each test calls the generator and compares the folder's files byte for
 * byte through scripts(). Success means no dialog and no termination. Failure means exactly one
 * information dialog with OK, whose text starts with the 239 header, after which the application
 * was asked to end.
 */
#include "base/Estado_Inicio.h"
#include "platform/os/Process.h"
#include "shared/Backup.h"
#include "shared/Funcoes.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TemporaryDrives.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <map>

namespace {

// The path ends in a backslash so file names can be appended directly; host() maps this Windows
// path onto the temporary drive.
const QString Dados = QStringLiteral("C:\\Vindara\\Dados\\");
const QStringList Arquivos{"Parametros",  "0-Backup.bat",  "1-Manha.bat",         "2-Tarde.bat",
                           "3-Noite.bat", "0-Restore.bat", "Drop_Create_User.sql"};
// Every failure text starts with this header. After it come the file's name, or nothing when the
// failure is not tied to a file, then a blank line and the cause.
const QString Cabecalho_239 =
    QStringLiteral("BACKUP/RESTORE\r\n\r\nNão foi possivel localizar, alterar ou criar este "
                   "arquivo de Backup/Restore!\r\n\r\n");

// Puts CR LF after every line, the last included, as the generator writes them: linhas({"a", "b"})
// yields "a\r\nb\r\n".
QByteArray linhas(std::initializer_list<const char*> texto) {
    QByteArray bytes;
    for (const char* linha : texto)
        bytes += QByteArray(linha) + "\r\n";
    return bytes;
}

// A backup batch: the export, then a copy of the dump to each target.
QByteArray lote(std::initializer_list<const char*> destinos) {
    // The export line comes first, then one COPY of the fixed dump path per quoted target, so two
    // targets give three lines.
    QByteArray bytes = "EXPDP parfile=Parametros\r\n";
    for (const char* destino : destinos)
        bytes += R"(COPY /y "C:\app\vindara\product\21c\admin\XE\dpdump\X.DMP" ")" +
                 QByteArray(destino) + "\"\r\n";
    return bytes;
}

QString host(const QString& arquivo) {
    return TemporaryDrives::host(Dados + arquivo);
}

// The script folder's files, by name.
std::map<QString, QByteArray> scripts() {
    std::map<QString, QByteArray> conteudo;
    // host({}) is the folder itself, so only plain files in it are listed. Files that cannot be
    // opened are left out, and a missing folder yields an empty map, which the failure tests rely
    // on.
    for (const QString& nome : QDir(host({})).entryList(QDir::Files)) {
        QFile arquivo(host(nome));
        if (arquivo.open(QIODevice::ReadOnly))
            conteudo[nome] = arquivo.readAll();
    }
    return conteudo;
}

// Expected parameter file, identical for customer and support machines in these tests.
const QByteArray Parametros = linhas({"USERID=SYSTEM/HORVAQ", "DIRECTORY=DATA_PUMP_DIR",
                                      "DUMPFILE=X.DMP", "SCHEMAS=TALORIN", "GRANTS=Y"});

class BackupScripts : public ::testing::Test {
protected:
    void SetUp() override {
        Reinicia_Estado_Inicio();
        Reinicia_Requisicao();
        platform::os::ResetTermination();
        // The default row points backups at D:\Backup; tests that need another value change or
        // delete it afterwards.
        db.load(QStringLiteral("insert into PRM_GER (PST_BKP) values ('D:\\Backup')"));
    }
    void TearDown() override {
        platform::os::ResetTermination();
        Reinicia_Requisicao();
        qunsetenv("MANUTENCAO_SERVIDOR_BACKUP");
    }

    // The code 57 is carried into the manual backup's name, as 57-NDA.DMP shows.
    void gera(const QString& instalacao, const QString& sistema = Sis_Manutencao) {
        Gera_Backup_Restore(db.dados, sistema, QStringLiteral("57"), instalacao);
    }

    // The one message 239 shown, which asked the application to end.
    QString failure() {
        // EXPECT rather than ASSERT, so the caller still gets text to compare when the count or
        // kind is wrong; value(0) yields an empty entry if nothing was shown.
        EXPECT_TRUE(platform::os::Terminated());
        EXPECT_EQ(dialogs.shown.size(), 1);
        const auto pedido = dialogs.shown.value(0).request;
        EXPECT_EQ(pedido.kind, platform::dialogs::DialogKind::Information);
        EXPECT_EQ(pedido.buttons, QVector{platform::dialogs::Button::OK});
        return pedido.text;
    }

    void expectSuccess() {
        EXPECT_TRUE(dialogs.shown.isEmpty());
        EXPECT_FALSE(platform::os::Terminated());
    }

    TemporaryDrives drives;
    ErpDatabase db;
    ScriptedDialogs dialogs;
};

} // namespace

TEST_F(BackupScripts, CustomerMachineWritesRemarkedRestoreAndActiveBackups) {
    // On a customer machine the installation name is upper-cased into each dump name, PRM_GER is
    // read once, and the restore batch and user script get rem before every line, so running them
    // does nothing.
    gera(QStringLiteral("Nda"));
    expectSuccess();
    const std::map<QString, QByteArray> esperado{
        {"Parametros", Parametros},
        {"0-Backup.bat", lote({R"(D:\Backup\Vindara\57-NDA.DMP)"})},
        {"1-Manha.bat", lote({R"(D:\Backup\Vindara\NDA-1M.DMP)"})},
        {"2-Tarde.bat", lote({R"(D:\Backup\Vindara\NDA-2T.DMP)"})},
        {"3-Noite.bat", lote({R"(D:\Backup\Vindara\NDA-3N.DMP)"})},
        {"0-Restore.bat", linhas({R"(rem COPY /y "D:\Backup\Vindara\X.DMP" )"
                                  R"("C:\app\vindara\product\21c\admin\XE\dpdump\X.DMP")",
                                  "rem SQLPLUS @Drop_Create_User.sql",
                                  "rem IMPDP parfile=Parametros", "rem PAUSE"})},
        {"Drop_Create_User.sql",
         linhas({"rem SYSTEM/HORVAQ", R"(rem ALTER SESSION SET "_ORACLE_SCRIPT" = TRUE;)",
                 "rem DROP USER TALORIN CASCADE;",
                 "rem CREATE USER TALORIN IDENTIFIED BY KWEZBOL DEFAULT TABLESPACE USERS "
                 "TEMPORARY TABLESPACE TEMP QUOTA UNLIMITED ON USERS;",
                 "rem GRANT DBA TO TALORIN;", "rem EXIT;"})},
    };
    EXPECT_EQ(scripts(), esperado);
    EXPECT_EQ(db.journal.statements(), QStringList{"select PST_BKP from PRM_GER"});
    EXPECT_TRUE(db.dados.fdqry_Funcao.Active()); // left open

    // Running again over existing files must give identical bytes and no extra files, so the
    // generator overwrites rather than appends.
    gera(QStringLiteral("Nda")); // a second call leaves the same bytes and no strays
    EXPECT_EQ(scripts(), esperado);
}

TEST_F(BackupScripts, SupportMachineBacksUpToBasesAndRestoresFromThere) {
    // With Maq_Sup set, dumps go to C:\Bases, the manual backup keeps the plain X.DMP name, and
    // the restore and user script are active. PRM_GER is not queried, and
    // MANUTENCAO_SERVIDOR_BACKUP adds no second target even for the installation that has two
    // backups.
    Maq_Sup = true;
    qputenv("MANUTENCAO_SERVIDOR_BACKUP", "ADM2");
    gera(QStringLiteral("Frutas_Duas_Serras")); // no second share on a support machine
    expectSuccess();
    const std::map<QString, QByteArray> esperado{
        {"Parametros", Parametros},
        {"0-Backup.bat", lote({R"(C:\Bases\X.DMP)"})},
        {"1-Manha.bat", lote({R"(C:\Bases\FRUTAS_DUAS_SERRAS-1M.DMP)"})},
        {"2-Tarde.bat", lote({R"(C:\Bases\FRUTAS_DUAS_SERRAS-2T.DMP)"})},
        {"3-Noite.bat", lote({R"(C:\Bases\FRUTAS_DUAS_SERRAS-3N.DMP)"})},
        {"0-Restore.bat",
         linhas({R"(COPY /y "C:\Bases\X.DMP" "C:\app\vindara\product\21c\admin\XE\dpdump\X.DMP")",
                 "SQLPLUS @Drop_Create_User.sql", "IMPDP parfile=Parametros", "PAUSE"})},
        {"Drop_Create_User.sql",
         linhas({"SYSTEM/HORVAQ", R"(ALTER SESSION SET "_ORACLE_SCRIPT" = TRUE;)",
                 "DROP USER TALORIN CASCADE;",
                 "CREATE USER TALORIN IDENTIFIED BY KWEZBOL DEFAULT TABLESPACE USERS TEMPORARY "
                 "TABLESPACE TEMP QUOTA UNLIMITED ON USERS;",
                 "GRANT DBA TO TALORIN;", "EXIT;"})},
    };
    EXPECT_EQ(scripts(), esperado);
    EXPECT_TRUE(db.journal.statements().isEmpty()); // the parameter table is not read
}

TEST_F(BackupScripts, BackupFolderAndNamesFollowTheDataAndTheInstallation) {
    struct Case {
        const char* name;
        QString setup, instalacao, sistema;
        QByteArray manual, manha; // 0-Backup.bat and 1-Manha.bat
    };
    // A missing row and a null folder both give an empty prefix, so paths start at the backslash.
    // A trailing backslash is not trimmed and doubles. An empty installation still yields 57-.DMP
    // and -1M.DMP. Frutas_Duas_Serras gets a second copy on SRVADM in the scheduled batch but not
    // the manual one. Any other system drops the folder entirely.
    const Case cases[] = {
        {"no parameter row", "delete from PRM_GER", "Nda", Sis_Manutencao,
         lote({R"(\Vindara\57-NDA.DMP)"}), lote({R"(\Vindara\NDA-1M.DMP)"})},
        {"null folder", "update PRM_GER set PST_BKP = null", "Nda", Sis_Manutencao,
         lote({R"(\Vindara\57-NDA.DMP)"}), lote({R"(\Vindara\NDA-1M.DMP)"})},
        {"folder ending in a backslash", "update PRM_GER set PST_BKP = 'D:\\Backup\\'", "Nda",
         Sis_Manutencao, lote({R"(D:\Backup\\Vindara\57-NDA.DMP)"}),
         lote({R"(D:\Backup\\Vindara\NDA-1M.DMP)"})},
        {"empty identifier", "", "", Sis_Manutencao, lote({R"(D:\Backup\Vindara\57-.DMP)"}),
         lote({R"(D:\Backup\Vindara\-1M.DMP)"})},
        {"installation with two backups", "", "Frutas_Duas_Serras", Sis_Manutencao,
         lote({R"(D:\Backup\Vindara\57-FRUTAS_DUAS_SERRAS.DMP)"}),
         lote({R"(D:\Backup\Vindara\FRUTAS_DUAS_SERRAS-1M.DMP)",
               R"(\\SRVADM\Backup\Vindara\FRUTAS_DUAS_SERRAS-1M.DMP)"})},
        {"another system", "", "Nda", "Manutencao", lote({"57-NDA.DMP"}), lote({"NDA-1M.DMP"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh database per case keeps one case's setup statement from reaching the next.
        ErpDatabase fresh;
        fresh.load(QStringLiteral("insert into PRM_GER (PST_BKP) values ('D:\\Backup')"));
        if (!c.setup.isEmpty())
            fresh.load(c.setup);
        Gera_Backup_Restore(fresh.dados, c.sistema, QStringLiteral("57"), c.instalacao);
        expectSuccess();
        const auto escritos = scripts();
        EXPECT_EQ(escritos.size(), 7u);
        EXPECT_EQ(escritos.at("0-Backup.bat"), c.manual);
        EXPECT_EQ(escritos.at("1-Manha.bat"), c.manha);
    }
    // The second share is a setting.
    qputenv("MANUTENCAO_SERVIDOR_BACKUP", "ADM2");
    // The variable replaces SRVADM with the named server in the second copy; TearDown unsets it.
    gera(QStringLiteral("Frutas_Duas_Serras"));
    EXPECT_EQ(scripts().at("3-Noite.bat"),
              lote({R"(D:\Backup\Vindara\FRUTAS_DUAS_SERRAS-3N.DMP)",
                    R"(\\ADM2\Backup\Vindara\FRUTAS_DUAS_SERRAS-3N.DMP)"}));
}

TEST_F(BackupScripts, ErpAsksTheServerForTheFolder) {
    // For Sis_Vindara the folder comes from the server through a single REST request instead of
    // PRM_GER. The caret in the answer stands for a backslash, as E:^Copias becoming E:\Copias
    // shows.
    HttpTestServer server(QStringLiteral("TALORIN"), QStringLiteral("#[k4Rq71mZDe"));
    server.answer({200, R"({"result":[[{"type":"TVob_Servidor","fields":{"Pst":"E:^Copias"}}]]})"});
    Srv_End = server.base();
    gera(QStringLiteral("Nda"), Sis_Vindara);
    expectSuccess();
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path,
              QStringLiteral("/rest/TCon_Srv_Funcoes/Pth_Pst/PST_BKP/0|||"));
    EXPECT_TRUE(
        scripts().at("0-Restore.bat").startsWith(R"(rem COPY /y "E:\Copias\Vindara\X.DMP")"));
    EXPECT_TRUE(db.journal.statements().isEmpty());
}

TEST_F(BackupScripts, MissingScriptFolderNamesParametrosAndWritesNothing) {
    // With the folder gone, the first file, Parametros, cannot be created; the generator stops
    // there and does not create the folder.
    ASSERT_TRUE(QDir(host({})).removeRecursively());
    gera(QStringLiteral("Nda"));
    const QString texto = failure();
    EXPECT_TRUE(texto.startsWith(Cabecalho_239 +
                                 "Parametros\r\n\r\nNão foi possível criar o arquivo "
                                 "\"C:\\Vindara\\Dados\\Parametros\". "))
        << texto.toStdString();
    EXPECT_FALSE(QDir(host({})).exists());
}

TEST_F(BackupScripts, FailureInTheMiddleKeepsTheFilesAfterItAsTheyWere) {
    // A directory named 0-Restore.bat makes that one file unwritable. The files before it are
    // written, while Drop_Create_User.sql, which comes after it, keeps its old bytes.
    ASSERT_TRUE(QDir(host({})).mkdir(QStringLiteral("0-Restore.bat")));
    QFile antigo(host("Drop_Create_User.sql"));
    ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
    antigo.write("antigo\r\n");
    antigo.close();

    gera(QStringLiteral("Nda"));
    const QString texto = failure();
    EXPECT_TRUE(texto.startsWith(Cabecalho_239 + "0-Restore.bat\r\n\r\n")) << texto.toStdString();
    const auto escritos = scripts();
    EXPECT_EQ(escritos.size(), 6u); // five new ones and the old user script
    EXPECT_EQ(escritos.at("Parametros"), Parametros);
    EXPECT_EQ(escritos.at("Drop_Create_User.sql"), "antigo\r\n");
}

TEST_F(BackupScripts, FailureWhileFixingTheValuesNamesNoFile) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString instalacao, sistema, error;
    };
    // Each case fails before any file is written, so the header is followed by an empty name and
    // then the cause. An installation name in the wrong case is rejected by the conversion. The
    // dropped table gives a database error whose text is not fixed here, hence only the length
    // check below.
    const Case cases[] = {
        {"unknown installation", [] {}, "NDA", Sis_Manutencao,
         "Parâmetro - StrToTVindara: 'Parâmetro Inválido: '"},
        {"no parameter table", [this] { db.load(QStringLiteral("drop table PRM_GER")); }, "Nda",
         Sis_Manutencao, ""},
        {"server not found", [] { Srv_End = QStringLiteral("http://127.0.0.1:1/rest/"); }, "Nda",
         Sis_Vindara, "Servidor Vindara não encontrado!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole loop, so the dialog record and termination flag are reset
        // per case.
        dialogs.shown.clear();
        platform::os::ResetTermination();
        c.prepare();
        Gera_Backup_Restore(db.dados, c.sistema, QStringLiteral("57"), c.instalacao);
        const QString texto = failure();
        EXPECT_TRUE(texto.startsWith(Cabecalho_239 + "\r\n\r\n" + c.error)) << texto.toStdString();
        EXPECT_GT(texto.size(), Cabecalho_239.size() + 4);
        EXPECT_TRUE(scripts().empty());
    }
}
