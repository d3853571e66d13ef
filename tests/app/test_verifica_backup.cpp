// The check for a recent backup before a run: what it finds in the folders, what it decides
// against the limit, and what the terminal and the window do with it.
#include "app/Janela_Manutencao.h"
#include "app/Tela_Texto.h"
#include "app/Verifica_Backup.h"
#include "base/Data_Module.h"
#include "tests/support/ErpFixture.h"
#include "tests/support/ProgramState.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TemporaryDrives.h"
#include "update/Mnt.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

using platform::dialogs::Button;

namespace {

const QString Pasta_B = QStringLiteral("D:\\Backup\\Vindara\\");
const QString Data_Pump = QStringLiteral("C:\\app\\vindara\\product\\21c\\admin\\XE\\dpdump\\");
const QString Nao_Existe = QStringLiteral(" (não pôde ser lida: a pasta não existe)");

// An empty file at a drive-letter path, its folder made, dated so.
void Grava(const QString& caminho, const QDateTime& alterado) {
    // Creates the folder part of the path: the text up to and including the last backslash. For
    // "C:\A\NDA-1M.DMP" that is "C:\A\". For "C:\Arquivo" it is only "C:\", so that file lands at
    // the drive root.
    TemporaryDrives::mkpath(caminho.left(caminho.lastIndexOf(u'\\') + 1));
    // The file is opened through TemporaryDrives::host, so the drive-letter path lands in the
    // drives the fixture provides.
    QFile arquivo(TemporaryDrives::host(caminho));
    // Opening WriteOnly creates the empty file. Because ASSERT_* in a void helper returns only
    // from Grava, a failure here does not stop the calling test.
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    // The modification time is set after the open, so this date, not the time of creation, is the
    // one the search compares.
    ASSERT_TRUE(arquivo.setFileTime(alterado, QFileDevice::FileModificationTime));
}

// Matches the date in the "Backup mais recente" line, which keeps minutes only: 17:47:30 shows as
// 17:47.
QString Data(const QDateTime& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}
// Matches the date in the journal's BACKUP fields, which keep the seconds.
QString Data_Diario(const QDateTime& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Joins each BACKUP note's fields with '|', so a whole entry such as "recente|file|date|1 h|24
// h|folders|executada" compares as one string.
QStringList Backup_No_Diario(const platform::db::StatementJournal& diario) {
    QStringList linhas;
    for (const auto& nota : diario.notes())
        if (nota.kind == QLatin1String("BACKUP"))
            linhas.append(nota.fields.join(u'|'));
    return linhas;
}

} // namespace

// Procura_Backup must pick the newest .dmp of any letter case over all the folders. It must also
// report one entry per folder given, in the same order, with a reason for each folder it could not
// read.
TEST(BackupSearch, NewestDumpOfAnyCaseAcrossTheFoldersAndEachUnreadableFolderNamed) {
    TemporaryDrives drives;
    const QDateTime agora = QDateTime::currentDateTime();
    // The three dumps are 5 h, 2 h and 1 h old, so the newest is C:\B\X.Dmp, in the last folder.
    Grava(QStringLiteral("C:\\A\\NDA-1M.DMP"), agora.addSecs(-5 * 3600));
    Grava(QStringLiteral("C:\\A\\nda-2t.dmp"), agora.addSecs(-2 * 3600));
    Grava(QStringLiteral("C:\\B\\X.Dmp"), agora.addSecs(-1 * 3600));
    // Newer, but no dump: another extension, or a folder with a dump's name.
    Grava(QStringLiteral("C:\\B\\X.DMP.bak"), agora);
    Grava(QStringLiteral("C:\\B\\leia.txt"), agora);
    // A directory whose name ends in .DMP must not count as a dump.
    TemporaryDrives::mkpath(QStringLiteral("C:\\B\\Y.DMP\\"));
    // With this file at the root, the folder "C:\Arquivo\" given below exists but is a file.
    Grava(QStringLiteral("C:\\Arquivo"), agora);

    // The folders are, in order: readable, missing, a file, readable. Unreadable folders still
    // take their place in pastas.
    const Busca_Backup busca =
        Procura_Backup({"C:\\A\\", "C:\\Falta\\", "C:\\Arquivo\\", "C:\\B\\"});
    ASSERT_TRUE(busca.mais_recente.has_value());
    EXPECT_EQ(busca.mais_recente->arquivo, QStringLiteral("C:\\B\\X.Dmp"));
    // The time found is the file's own modification time, compared exactly.
    EXPECT_EQ(busca.mais_recente->alterado, agora.addSecs(-3600));
    ASSERT_EQ(busca.pastas.size(), 4);
    // An empty problem marks a folder that was read.
    EXPECT_EQ(busca.pastas[0].problema, QString());
    EXPECT_EQ(busca.pastas[1].problema, QStringLiteral("a pasta não existe"));
    EXPECT_EQ(busca.pastas[2].problema, QStringLiteral("não é uma pasta"));
    EXPECT_EQ(busca.pastas[3].problema, QString());

    // Without the newer folder, the lower-case dump is the newest of the other.
    EXPECT_EQ(Procura_Backup({"C:\\A\\"}).mais_recente->arquivo,
              QStringLiteral("C:\\A\\nda-2t.dmp"));
}

// Uses a fixed now, so the verdict and the texts do not depend on the clock.
TEST(BackupVerdict, RecentUnderTheLimitFutureCountsAndTheTextsSayWhatWasFound) {
    const QDateTime agora(QDate(2026, 12, 12), QTime(17, 47, 30));
    // Gives a time that many seconds from agora; a negative value means in the past.
    const auto em = [&agora](qint64 segundos) { return agora.addSecs(segundos); };
    struct Caso {
        const char* nome;
        std::optional<QDateTime> alterado;
        int limite;
        bool recente;
        QString linha;
    };
    const QString arquivo = QStringLiteral("D:\\Backup\\Vindara\\NDA-3N.DMP");
    // Recent means younger than the limit. 86399 s is 23.99 h, which shows as "23 h" and is
    // recent, so hours are rounded down. Exactly 86400 s is "24 h" and not recent. A time in the
    // future counts as recent even with limit 1 and reads "daqui a 3 h". No backup is never
    // recent.
    const Caso casos[] = {
        {"1 hour old", em(-3600), 24, true,
         "Backup mais recente: " + arquivo + ", 12/12/2026 16:47 (há 1 h)"},
        {"just under the limit", em(-24 * 3600 + 1), 24, true,
         "Backup mais recente: " + arquivo + ", 11/12/2026 17:47 (há 23 h)"},
        {"as old as the limit", em(-24 * 3600), 24, false,
         "Backup mais recente: " + arquivo + ", 11/12/2026 17:47 (há 24 h)"},
        {"2 days old", em(-48 * 3600), 24, false,
         "Backup mais recente: " + arquivo + ", 10/12/2026 17:47 (há 48 h)"},
        {"in the future", em(3 * 3600), 1, true,
         "Backup mais recente: " + arquivo + ", 12/12/2026 20:47 (daqui a 3 h)"},
        {"none", std::nullopt, 8760, false, "Não há backup algum nas pastas procuradas."},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // Built by hand with one readable folder and one that has a problem. mais_recente stays
        // empty until a case gives a time.
        Busca_Backup busca{{{"D:\\Backup\\Vindara\\", {}}, {"C:\\dpdump\\", "a pasta não existe"}},
                           std::nullopt};
        if (caso.alterado)
            busca.mais_recente = Backup_Encontrado{arquivo, *caso.alterado};
        const Conferencia_Backup conferencia(busca, caso.limite, agora);
        EXPECT_EQ(conferencia.Recente(), caso.recente);
        EXPECT_EQ(conferencia.Linha(), caso.linha);
        // Limit 1 gives the singular wording. Any other value is plural, e.g. 8760 gives "das
        // últimas 8760 horas".
        const QString horas = caso.limite == 1
                                  ? QStringLiteral("da última hora")
                                  : QStringLiteral("das últimas %1 horas").arg(caso.limite);
        // The window text joins its parts with \r\n. It lists every folder searched, and an
        // unreadable one gets its reason after it.
        EXPECT_EQ(conferencia.Sem_Recente(),
                  "Nenhum backup " + horas + " foi encontrado.\r\n\r\n" + caso.linha +
                      "\r\n\r\nPastas procuradas:\r\n  D:\\Backup\\Vindara\\\r\n  C:\\dpdump\\ "
                      "(não pôde ser lida: a pasta não existe)");
    }
}

namespace {

// The program from the terminal on an installation whose backup folder is D:\Backup\Vindara\.
class BackupCheck : public ::testing::Test {
protected:
    // The loop tests call SetUp again for each case, so everything a run touches is reset here.
    void SetUp() override {
        ResetProgramState();
        suporte = false;
        ambiente = {};
        ambiente.executavel = QStringLiteral("C:\\Vindara\\manutencao.exe");
        ambiente.leitor_serial = [this](const QString&) -> std::optional<std::uint32_t> {
            if (suporte)
                return Seriais_Suporte().first().toUInt(nullptr, 16);
            return 0x12345678;
        };
        ambiente.cria_dm = [] { return std::make_unique<Tdm>(); };
        ambiente.plano = &Plano_Distribuido();
        ambiente.cria_janela = Janela_Manutencao;
        ambiente.diario = &diario;
        // The limit is 24 h unless a case replaces it, either with a constant or with
        // Limite_Backup, which reads MANUTENCAO_BACKUP_HORAS.
        ambiente.limite_backup = [] { return 24; };
        // Cleared so each case sees only its own journal entries and output.
        diario.clear();
        saida_texto.clear();
        erros_texto.clear();
    }
    void TearDown() override {
        // Removes the variable so a bad value set by one case does not reach the next.
        qunsetenv("MANUTENCAO_BACKUP_HORAS");
        platform::ui::ResetTermination();
    }

    // Loads PST_BKP as 'D:\Backup'. The expectations show the searched folder is a subfolder of
    // it, Pasta_B. Cases read by the check must run after this.
    void useInstallation(ErpDatabase& db) {
        db.loadInstallation(QStringLiteral("insert into PRM_GER (PST_BKP) values ('D:\\Backup')"));
        ambiente.conexao = db.schema.params();
    }

    // ambiente.terminal is set anew on each call because tela lives only for this call.
    int terminal() {
        Tela_Texto tela(saida, erros);
        ambiente.terminal = &tela;
        return Manutencao(ambiente);
    }
    // Returns the first standard-output line that starts with the prefix, or empty when there is
    // none, as in every refused case.
    QString linhaDoBackup() const {
        for (const QString& linha : saida_texto.split(u'\n'))
            if (linha.startsWith(QLatin1String("Backup mais recente: ")))
                return linha;
        return {};
    }
    // The run is taken as done when the output of step 09 appears.
    bool rodou() const { return saida_texto.contains(QLatin1String("09 - PREENCHE CAMPO: ")); }
    // Counts journal records with a nonzero step, i.e. statements the update steps ran. Zero means
    // nothing ran.
    qsizetype instrucoesDasEtapas() const {
        return std::count_if(diario.records().begin(), diario.records().end(),
                             [](const auto& registro) { return registro.step != 0; });
    }
    // One read in the cases that reach the folder lookup. Zero when the check is off, when the
    // limit is invalid, or on a support machine.
    qsizetype leiturasDePrmGer() const {
        return diario.statements().count(QStringLiteral("select PST_BKP from PRM_GER"));
    }

    platform::db::StatementJournal diario;
    Ambiente_Manutencao ambiente;
    bool suporte = false;
    QString saida_texto;
    QString erros_texto;
    // Declared after the strings they write into, so member order builds the strings first.
    QTextStream saida{&saida_texto};
    QTextStream erros{&erros_texto};
};

} // namespace

TEST_F(BackupCheck, EachCaseFromTheTerminalItsOutcomeAndItsJournalLine) {
    const QDateTime agora = QDateTime::currentDateTime();
    const QDateTime uma_hora = agora.addSecs(-3600);
    const QDateTime dois_dias = agora.addDays(-2);
    // The journal's folder field joins the folders with "; ". In ambas Pasta_B is readable and
    // Data_Pump is missing; in nenhuma both are missing.
    const QString ambas = Pasta_B + QStringLiteral("; ") + Data_Pump + Nao_Existe;
    const QString nenhuma = Pasta_B + Nao_Existe + QStringLiteral("; ") + Data_Pump + Nao_Existe;
    // What standard error ends with when a missing backup stops the run.
    const QString recusada = QStringLiteral("A atualização não foi executada. Execute com "
                                            "--sem-backup-recente para executá-la mesmo assim.\n");
    const QString limite_invalido =
        QStringLiteral("' (horas desde o backup mais recente, de 0, sem verificação, a 8760)");
    const QString erro_geral =
        QStringLiteral("Ocorreu um erro desconhecido.\n\nContate  para resolver o problema.\n");
    struct Caso {
        const char* nome;
        std::function<void(ErpDatabase&)> prepara;
        int saida;
        QString linha;      // the backup's line on standard output
        QString erros;      // what standard error ends with
        QString no_diario;  // the BACKUP line's fields; empty for none
        int leituras;       // of PRM_GER
        QString causa = {}; // of the general error, in the journal's ERRO line
    };
    // Exit 2 means refused or failed with nothing run; 0 means the update ran. The "limit 0" case
    // skips the check: its journal line is "desligada" with "-" fields, and PRM_GER is never read.
    const Caso casos[] = {
        {"no file",
         [](ErpDatabase&) {},
         2,
         {},
         "Nenhum backup das últimas 24 horas foi encontrado.\n\nNão há backup algum nas pastas "
         "procuradas.\n\nPastas procuradas:\n  " +
             Pasta_B + Nao_Existe + "\n  " + Data_Pump + Nao_Existe + "\n" + recusada,
         "sem backup recente|-|-|-|24 h|" + nenhuma + "|recusada",
         1},
        {"a file 2 days old",
         [&](ErpDatabase&) { Grava(Pasta_B + "POMAR_COXILHA_FRIA-3N.DMP", dois_dias); },
         2,
         {},
         "Backup mais recente: " + Pasta_B + "POMAR_COXILHA_FRIA-3N.DMP, " + Data(dois_dias) +
             " (há 48 h)\n\nPastas procuradas:\n  " + Pasta_B + "\n  " + Data_Pump + Nao_Existe +
             "\n" + recusada,
         "sem backup recente|" + Pasta_B + "POMAR_COXILHA_FRIA-3N.DMP|" + Data_Diario(dois_dias) +
             "|48 h|24 h|" + ambas + "|recusada",
         1},
        {"a file 1 hour old",
         [&](ErpDatabase&) { Grava(Pasta_B + "POMAR_COXILHA_FRIA-1M.DMP", uma_hora); },
         0,
         "Backup mais recente: " + Pasta_B + "POMAR_COXILHA_FRIA-1M.DMP, " + Data(uma_hora) +
             " (há 1 h)",
         {},
         "recente|" + Pasta_B + "POMAR_COXILHA_FRIA-1M.DMP|" + Data_Diario(uma_hora) +
             "|1 h|24 h|" + ambas + "|executada",
         1},
        {"a .dmp in lower case",
         [&](ErpDatabase&) { Grava(Pasta_B + "15-pomar.dmp", uma_hora); },
         0,
         "Backup mais recente: " + Pasta_B + "15-pomar.dmp, " + Data(uma_hora) + " (há 1 h)",
         {},
         "recente|" + Pasta_B + "15-pomar.dmp|" + Data_Diario(uma_hora) + "|1 h|24 h|" + ambas +
             "|executada",
         1},
        {"the Data Pump folder only",
         [&](ErpDatabase&) { Grava(Data_Pump + "X.DMP", uma_hora); },
         0,
         "Backup mais recente: " + Data_Pump + "X.DMP, " + Data(uma_hora) + " (há 1 h)",
         {},
         "recente|" + Data_Pump + "X.DMP|" + Data_Diario(uma_hora) + "|1 h|24 h|" + Pasta_B +
             Nao_Existe + "; " + Data_Pump + "|executada",
         1},
        {"an unreadable folder: a file where the backup folder should be",
         [&](ErpDatabase&) {
             // A file sits at the folder's path without its trailing backslash, so Pasta_B is "não
             // é uma pasta". The 48 h old dump in Data_Pump is still found and refused.
             Grava(QStringLiteral("D:\\Backup\\Vindara"), agora);
             Grava(Data_Pump + "X.DMP", dois_dias);
         },
         2,
         {},
         "Pastas procuradas:\n  " + Pasta_B + " (não pôde ser lida: não é uma pasta)\n  " +
             Data_Pump + "\n" + recusada,
         "sem backup recente|" + Data_Pump + "X.DMP|" + Data_Diario(dois_dias) + "|48 h|24 h|" +
             Pasta_B + " (não pôde ser lida: não é uma pasta); " + Data_Pump + "|recusada",
         1},
        {"an unreadable folder: PRM_GER gone",
         [&](ErpDatabase& db) {
             // The folder entry becomes "PST_BKP de PRM_GER" with the database error as its
             // reason. The search still goes on to Data_Pump and finds its dump.
             db.schema.exec(QStringLiteral("drop table PRM_GER"));
             Grava(Data_Pump + "X.DMP", uma_hora);
         },
         0,
         "Backup mais recente: " + Data_Pump + "X.DMP, " + Data(uma_hora) + " (há 1 h)",
         {},
         "recente|" + Data_Pump + "X.DMP|" + Data_Diario(uma_hora) +
             "|1 h|24 h|PST_BKP de PRM_GER (não pôde ser lida: ERROR:  relation \"prm_ger\" does "
             "not exist); " +
             Data_Pump + "|executada",
         1},
        {"PRM_GER without a row: \\Vindara\\ on the current drive",
         [&](ErpDatabase& db) {
             // With no row, the expectations show a folder with no drive letter under the root. It
             // is found on C:, where this file is written.
             db.schema.exec(QStringLiteral("delete from PRM_GER"));
             Grava(QStringLiteral("C:\\Vindara\\POMAR_COXILHA_FRIA-2T.DMP"), uma_hora);
         },
         0,
         "Backup mais recente: \\Vindara\\POMAR_COXILHA_FRIA-2T.DMP, " + Data(uma_hora) +
             " (há 1 h)",
         {},
         "recente|\\Vindara\\POMAR_COXILHA_FRIA-2T.DMP|" + Data_Diario(uma_hora) +
             "|1 h|24 h|\\Vindara\\; " + Data_Pump + Nao_Existe + "|executada",
         1},
        {"limit 0",
         [&](ErpDatabase&) { ambiente.limite_backup = [] { return 0; }; },
         0,
         {},
         {},
         "desligada|-|-|-|0 h|-|executada",
         0},
        {"a limit that is not a number",
         [&](ErpDatabase&) {
             // Not a number, so the run ends with the general error and exit 2. The journal gets
             // an ERRO line with the cause and no BACKUP line, and PRM_GER is never read.
             qputenv("MANUTENCAO_BACKUP_HORAS", "um dia");
             ambiente.limite_backup = Limite_Backup;
         },
         2,
         {},
         erro_geral,
         {},
         0,
         "MANUTENCAO_BACKUP_HORAS inválido: 'um dia" + limite_invalido},
        {"a limit beyond a year",
         [&](ErpDatabase&) {
             // One hour over 8760, the largest limit the message allows. It fails like a value
             // that is not a number.
             qputenv("MANUTENCAO_BACKUP_HORAS", "8761");
             ambiente.limite_backup = Limite_Backup;
         },
         2,
         {},
         erro_geral,
         {},
         0,
         "MANUTENCAO_BACKUP_HORAS inválido: '8761" + limite_invalido},
        {"a support machine (C:\\Bases\\)",
         [&](ErpDatabase&) {
             suporte = true;
             Grava(QStringLiteral("C:\\Bases\\X.DMP"), uma_hora);
             Grava(Pasta_B + "POMAR_COXILHA_FRIA-3N.DMP", agora);
         },
         0,
         "Backup mais recente: C:\\Bases\\X.DMP, " + Data(uma_hora) + " (há 1 h)",
         {},
         "recente|C:\\Bases\\X.DMP|" + Data_Diario(uma_hora) + "|1 h|24 h|C:\\Bases\\; " +
             Data_Pump + Nao_Existe + "|executada",
         0},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        // The loop reuses one fixture, so SetUp and TearDown are called around each case. drives
        // and db are made fresh each time.
        SetUp();
        TemporaryDrives drives;
        ErpDatabase db;
        useInstallation(db);
        // Runs after useInstallation, so a case can change the loaded table or replace ambiente's
        // members before the run.
        caso.prepara(db);
        EXPECT_EQ(terminal(), caso.saida) << erros_texto.toStdString();
        EXPECT_EQ(linhaDoBackup(), caso.linha);
        EXPECT_EQ(rodou(), caso.saida == 0);
        // An empty expectation requires standard error to be entirely empty.
        if (caso.erros.isEmpty())
            EXPECT_EQ(erros_texto, QString());
        else
            EXPECT_TRUE(erros_texto.endsWith(caso.erros)) << erros_texto.toStdString();
        EXPECT_EQ(Backup_No_Diario(diario),
                  caso.no_diario.isEmpty() ? QStringList() : QStringList{caso.no_diario});
        EXPECT_EQ(leiturasDePrmGer(), caso.leituras);
        // ERRO notes are gathered the same way as the BACKUP ones. At most one is expected, and
        // only for an invalid limit.
        QStringList causas;
        for (const auto& nota : diario.notes())
            if (nota.kind == QLatin1String("ERRO"))
                causas.append(nota.fields.join(u'|'));
        EXPECT_EQ(causas, caso.causa.isEmpty() ? QStringList() : QStringList{caso.causa});
        TearDown();
    }
}

// Without a recent backup a dry run, or a run with --sem-backup-recente, says so and goes on.
TEST_F(BackupCheck, DryRunAndTheOptionGoOnWithoutARecentBackupAndSaySo) {
    struct Caso {
        bool simulacao;
        bool sem_backup_recente;
        QString segue;
        QString decisao;
    };
    // No file is written, so there is no backup. Both cases must still end in success and run the
    // update.
    for (const Caso& caso :
         {Caso{true, false, "Simulação: segue sem backup recente.\n", "simulação"},
          Caso{false, true, "A atualização segue sem backup recente (--sem-backup-recente).\n",
               "--sem-backup-recente"}}) {
        SCOPED_TRACE(caso.decisao.toStdString());
        SetUp();
        TemporaryDrives drives;
        ErpDatabase db;
        useInstallation(db);
        ambiente.simulacao = caso.simulacao;
        ambiente.sem_backup_recente = caso.sem_backup_recente;
        EXPECT_EQ(terminal(), Saida_Sucesso) << erros_texto.toStdString();
        EXPECT_TRUE(rodou());
        EXPECT_TRUE(erros_texto.startsWith(
            QStringLiteral("Nenhum backup das últimas 24 horas foi encontrado.\n")))
            << erros_texto.toStdString();
        EXPECT_TRUE(erros_texto.endsWith(caso.segue)) << erros_texto.toStdString();
        const QStringList linhas = Backup_No_Diario(diario);
        ASSERT_EQ(linhas.size(), 1);
        // The "-" fields mean no file was found. The last field names what let the run go on.
        EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("sem backup recente|-|")));
        EXPECT_TRUE(linhas[0].endsWith(u'|' + caso.decisao)) << linhas[0].toStdString();
        TearDown();
    }
}

// In the window the check runs on Executar: without a recent backup a Sim/Não question, Não by
// default, which leaves the window with nothing run; Sim runs the update. A recent backup asks
// nothing.
TEST_F(BackupCheck, WindowAsksOnExecutarAndNaoLeavesItWithNothingRun) {
    TemporaryDrives drives;
    ErpDatabase db;
    useInstallation(db);
    ScriptedDialogs dialogs;
    bool depois_do_nao = false;
    // A zero-delay timer fires once Manutencao has shown the window and entered its event loop.
    // From there it clicks as the user would.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(frm_Mnt, nullptr);
        // answers is still empty, so the question takes its default, Não, as the checks that
        // follow show.
        frm_Mnt->btbtn_Executar->click();
        // Não, the default: the window stays, the reminder blinks on, nothing ran.
        EXPECT_TRUE(frm_Mnt->isVisible());
        EXPECT_TRUE(frm_Mnt->tmr_Avi->isActive());
        EXPECT_FALSE(frm_Mnt->Execucao().Executada());
        EXPECT_EQ(instrucoesDasEtapas(), 0);
        EXPECT_TRUE(frm_Mnt->btbtn_Executar->isEnabled());
        depois_do_nao = true;
        // Sim for the next question, so the second click runs the update and shows the success
        // message.
        dialogs.answers = {platform::dialogs::mrYes};
        frm_Mnt->btbtn_Executar->click();
    });
    EXPECT_EQ(Manutencao(ambiente), Saida_Sucesso);
    EXPECT_TRUE(depois_do_nao);

    // Two questions and then the success message, and nothing else.
    ASSERT_EQ(dialogs.shown.size(), 3);
    const QString pergunta =
        QStringLiteral("Nenhum backup das últimas 24 horas foi encontrado.\r\n\r\nNão há backup "
                       "algum nas pastas procuradas.\r\n\r\nPastas procuradas:\r\n  ") +
        Pasta_B + Nao_Existe + QStringLiteral("\r\n  ") + Data_Pump + Nao_Existe +
        QStringLiteral("\r\n\r\nDeseja executar a atualização mesmo assim?");
    // Both questions are identical and are asked over the open window.
    for (int i : {0, 1}) {
        const auto& pedido = dialogs.shown[i].request;
        EXPECT_EQ(pedido.text, pergunta);
        EXPECT_EQ(pedido.kind, platform::dialogs::DialogKind::Confirmation);
        EXPECT_EQ(pedido.buttons, (QVector<Button>{Button::Yes, Button::No}));
        EXPECT_EQ(pedido.defaultButton, Button::No);
        EXPECT_TRUE(dialogs.shown[i].visibleWindows.contains(QStringLiteral("frm_Mnt")));
    }
    EXPECT_EQ(dialogs.shown[2].request.text, QStringLiteral("Operação realizada com sucesso!\r\n"));
    const QStringList linhas = Backup_No_Diario(diario);
    ASSERT_EQ(linhas.size(), 2);
    // One BACKUP line per question, each ending in the answer given.
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("|Não")));
    EXPECT_TRUE(linhas[1].endsWith(QStringLiteral("|Sim")));
    EXPECT_GT(instrucoesDasEtapas(), 0);

    // A recent backup: no question, the run at once.
    SetUp();
    dialogs.shown.clear();
    ErpDatabase outra;
    useInstallation(outra);
    // A dump 60 s old is recent against 24 h, so Executar must run at once.
    Grava(Pasta_B + QStringLiteral("POMAR_COXILHA_FRIA-1M.DMP"),
          QDateTime::currentDateTime().addSecs(-60));
    // The only action is the click. The only dialog expected is the success message.
    QTimer::singleShot(0, [] { frm_Mnt->btbtn_Executar->click(); });
    EXPECT_EQ(Manutencao(ambiente), Saida_Sucesso);
    ASSERT_EQ(dialogs.shown.size(), 1);
    EXPECT_EQ(dialogs.shown[0].request.text, QStringLiteral("Operação realizada com sucesso!\r\n"));
    ASSERT_EQ(Backup_No_Diario(diario).size(), 1);
    EXPECT_TRUE(Backup_No_Diario(diario)[0].startsWith(QStringLiteral("recente|")));
}
