// The program run from the terminal as a process: its exit status, what it prints, its journal
// on disk and the lock that lets one run at a time work on a schema.
#include "platform/dialogs/Dialogs.h"
#include "shared/Criptografa.h"
#include "tests/support/ErpFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString Programa = QStringLiteral(MANUTENCAO_PROGRAMA);
const QString Programa_Demonstracao = QStringLiteral(MANUTENCAO_DEMONSTRACAO_PROGRAMA);
const QString Programa_Ensaio = QStringLiteral(MANUTENCAO_ENSAIO_PROGRAMA);

const QString Erro_Geral =
    QStringLiteral("Ocorreu um erro desconhecido.\n\nContate  para resolver o problema.\n");

struct Resultado {
    int codigo = -1;
    QString saida;
    QString erros;
};

// A journal line's fields after its time, unescaped; a line cut short keeps what was written.
QVector<QStringList> Le_Diario(const QString& arquivo) {
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QVector<QStringList> linhas;
    for (const QString& linha : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (linha.isEmpty())
            continue;
        QStringList campos;
        for (QString campo : linha.split(u'\t').mid(1)) {
            static const QRegularExpression escape(QStringLiteral("\\\\(.)"));
            QString texto;
            qsizetype desde = 0;
            for (auto it = escape.globalMatch(campo); it.hasNext();) {
                const auto m = it.next();
                texto += campo.mid(desde, m.capturedStart() - desde);
                const QChar c = m.captured(1)[0];
                texto += c == u't' ? u'\t' : c == u'n' ? u'\n' : c == u'r' ? u'\r' : c;
                desde = m.capturedEnd();
            }
            campos.append(texto + campo.mid(desde));
        }
        linhas.append(campos);
    }
    return linhas;
}

QVector<QStringList> Sql(const QVector<QStringList>& diario) {
    QVector<QStringList> linhas;
    for (const auto& linha : diario)
        if (linha.value(0) == QLatin1String("SQL"))
            linhas.append(linha);
    return linhas;
}

QStringList Nota(const QVector<QStringList>& diario, const QString& tipo, const QString& item) {
    for (const auto& linha : diario)
        if (linha.value(0) == tipo && (item.isEmpty() || linha.value(1) == item))
            return linha;
    return {};
}

class Terminal : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pasta.isValid());
        ASSERT_TRUE(QDir().mkpath(Pasta_Diario()));
        ASSERT_TRUE(QDir().mkpath(pasta.filePath(QStringLiteral("tmp"))));
        db.load(QStringLiteral("insert into FIL (COD, NME, SGL) values (1, "
                               "'Pomar_Coxilha_Fria', 'PCF');insert into CFG values ('") +
                Criptografa("C", "15", Chave) + QStringLiteral("')"));
    }

    QString Pasta_Diario() const {
        return pasta.filePath(QStringLiteral("drives/c/Vindara/Dados"));
    }

    std::unique_ptr<QProcess> Inicia(const QString& programa, const QStringList& argumentos,
                                     const QString& plano = QStringLiteral("estrutura")) {
        auto processo = std::make_unique<QProcess>();
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("MANUTENCAO_CONEXAO"), conexao.join(u';'));
        ambiente.insert(QStringLiteral("MANUTENCAO_DRIVES"),
                        pasta.filePath(QStringLiteral("drives")));
        ambiente.insert(QStringLiteral("TMPDIR"), pasta.filePath(QStringLiteral("tmp")));
        ambiente.insert(QStringLiteral("MANUTENCAO_ENSAIO"), plano);
        // The backup check has a test of its own below; the others run without it.
        ambiente.insert(QStringLiteral("MANUTENCAO_BACKUP_HORAS"), QStringLiteral("0"));
        // The locale of the installations' servers (the setup generates it).
        ambiente.insert(QStringLiteral("LC_ALL"), QStringLiteral("pt_BR.UTF-8"));
        for (const QString& nome : ambiente_extra.keys())
            ambiente.insert(nome, ambiente_extra.value(nome));
        for (const QString& variavel : variaveis)
            ambiente.insert(variavel.section(u'=', 0, 0), variavel.section(u'=', 1));
        for (const QString& nome : ausentes)
            ambiente.remove(nome);
        processo->setProcessEnvironment(ambiente);
        processo->start(programa, argumentos);
        EXPECT_TRUE(processo->waitForStarted()) << programa.toStdString();
        return processo;
    }

    static Resultado Termina(QProcess& processo) {
        if (processo.state() != QProcess::NotRunning) {
            EXPECT_TRUE(processo.waitForFinished(60000));
        }
        return {processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1,
                QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }

    Resultado Executa(const QString& plano = QStringLiteral("estrutura"),
                      const QStringList& opcoes = {}) {
        return Termina(
            *Inicia(Programa_Ensaio, QStringList{QStringLiteral("--executar")} + opcoes, plano));
    }
    Resultado Simula(const QString& plano = QStringLiteral("estrutura"),
                     const QStringList& opcoes = {}) {
        return Termina(
            *Inicia(Programa_Ensaio, QStringList{QStringLiteral("--simular")} + opcoes, plano));
    }

    // Everything the schema holds, structure and rows, as text to compare.
    QString Retrato() const {
        const QString esquema = db.schema.name();
        QString retrato = db.schema.scalar(
            "select string_agg(table_name || '.' || column_name || ' ' || data_type || ' ' || "
            "is_nullable, ', ' order by table_name, ordinal_position) from "
            "information_schema.columns where table_schema = '" +
            esquema + "'");
        retrato += db.schema.scalar("select string_agg(conname, ', ' order by conname) from "
                                    "pg_constraint where connamespace = '\"" +
                                    esquema + "\"'::regnamespace");
        const QStringList tabelas =
            db.schema
                .scalar("select string_agg(table_name, ' ' order by table_name) from "
                        "information_schema.tables where table_schema = '" +
                        esquema + "'")
                .split(u' ', Qt::SkipEmptyParts);
        for (const QString& tabela : tabelas)
            retrato += u'\n' + tabela + u':' +
                       db.schema.scalar("select coalesce(string_agg(t::text, '|' order by "
                                        "t::text), '') from \"" +
                                        esquema + "\"." + tabela + " t");
        return retrato;
    }

    QStringList Diarios() const {
        QStringList arquivos;
        for (const QString& nome :
             QDir(Pasta_Diario()).entryList({"*.log"}, QDir::Files, QDir::Name))
            arquivos.append(QDir(Pasta_Diario()).filePath(nome));
        return arquivos;
    }

    QVector<QStringList> Ultimo_Diario() const {
        const QStringList arquivos = Diarios();
        return arquivos.isEmpty() ? QVector<QStringList>() : Le_Diario(arquivos.last());
    }

    // Waits until a process's journal shows a statement sent and not yet ended.
    bool Espera_Instrucao_Em_Curso(const QString& instrucao) const {
        const QDeadlineTimer prazo(20000);
        while (!prazo.hasExpired()) {
            const auto sql = Sql(Ultimo_Diario());
            if (!sql.isEmpty() && sql.last().value(4) == instrucao && sql.last().size() == 5)
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Waits until a process's journal has a notice that matches.
    bool Espera_Aviso(const QRegularExpression& aviso) const {
        const QDeadlineTimer prazo(20000);
        while (!prazo.hasExpired()) {
            for (const auto& linha : Ultimo_Diario())
                if (linha.value(0) == QLatin1String("AVISO") &&
                    aviso.match(linha.value(1)).hasMatch())
                    return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Another session, named as psql names its own, starts a transaction and runs comando in it
    // (a lock); answers its process.
    QString Bloqueia(const QString& comando) {
        db.schema.exec(QStringLiteral("set application_name = 'bloqueadora';begin;") + comando);
        return db.schema.scalar(QStringLiteral("select pg_backend_pid()"));
    }
    // The lock as the run names it; the client is not told to a user that is not the holder's.
    static QString Bloqueio_De(const QString& tabela, const QString& titular) {
        return QStringLiteral("o bloqueio de %1 mantido por processo %2 \\(bloqueadora, cliente "
                              "(local|desconhecido)\\)")
            .arg(tabela, titular);
    }

    // Holds the table in another session, so that a run dropping it waits.
    void Segura_Tabela() {
        db.schema.exec(QStringLiteral("create table ENSAIO (COD numeric(6));begin;"
                                      "lock table ENSAIO in access share mode"));
    }
    void Solta_Tabela() { db.schema.exec(QStringLiteral("commit")); }

    QString Chave_Trava() const {
        return QStringLiteral("select count(*) from pg_locks where locktype = 'advisory' and "
                              "objid = hashtext('%1')::oid")
            .arg(db.schema.name());
    }

    QProcessEnvironment ambiente_extra;
    QTemporaryDir pasta;
    QStringList variaveis; // NAME=value, set for the processes started
    QStringList ausentes;  // names the processes started do not get
    ErpDatabase db;
    QStringList conexao = db.schema.params() << QStringLiteral("Password=segredo");
};

} // namespace

TEST_F(Terminal, OptionsNotUnderstoodAreNamedBeforeTheUsageAndExit2) {
    struct Caso {
        QStringList argumentos;
        QString primeira_linha; // empty for the help
    };
    for (const Caso& caso : {
             Caso{{"--help"}, {}},
             Caso{{"--ajuda"}, "manutencao: opção desconhecida: --ajuda"},
             Caso{{"-executar"}, "manutencao: opção desconhecida: -executar"},
             Caso{{"executar"}, "manutencao: opção desconhecida: executar"},
             Caso{{"--executar", "--help"}, "manutencao: opção fora de lugar: --help"},
             Caso{{"--executar", "--simular"}, "manutencao: opção fora de lugar: --simular"},
             Caso{{"--desconectar-usuarios"},
                  "manutencao: --desconectar-usuarios só vale com --executar ou --simular"},
             Caso{{"--sem-backup-recente"},
                  "manutencao: --sem-backup-recente só vale com --executar ou --simular"},
         }) {
        SCOPED_TRACE(caso.argumentos.join(u' ').toStdString());
        const Resultado r = Termina(*Inicia(Programa, caso.argumentos));
        const bool ajuda = caso.primeira_linha.isEmpty();
        EXPECT_EQ(r.codigo, ajuda ? 0 : 2);
        const QStringList linhas = (ajuda ? r.saida : r.erros).split(u'\n');
        EXPECT_TRUE((ajuda ? r.erros : r.saida).isEmpty());
        if (ajuda) {
            EXPECT_TRUE(linhas.value(0).startsWith("Uso: manutencao"));
            // Every setting the program reads from the environment is told.
            for (const char* variavel :
                 {"MANUTENCAO_CONEXAO", "MANUTENCAO_DRIVES", "MANUTENCAO_SERVIDOR ",
                  "MANUTENCAO_SERVIDOR_TEMPO", "MANUTENCAO_SERVIDOR_BACKUP",
                  "MANUTENCAO_CLIENTE_ERP", "MANUTENCAO_TESTA_USUARIOS_LOGADOS",
                  "MANUTENCAO_SIMULAR_COMO_ORACLE", "MANUTENCAO_BLOQUEIO_ESPERA",
                  "MANUTENCAO_BACKUP_HORAS", "TMPDIR"})
                EXPECT_TRUE(r.saida.contains(QLatin1String(variavel))) << variavel;
            for (const char* opcao : {"--executar", "--simular", "--desconectar-usuarios",
                                      "--sem-backup-recente", "--help"})
                EXPECT_TRUE(r.saida.contains(QLatin1String(opcao))) << opcao;
        } else {
            EXPECT_EQ(linhas.value(0), caso.primeira_linha);
            EXPECT_TRUE(linhas.value(1).startsWith("Uso: manutencao"));
        }
    }
    EXPECT_TRUE(Diarios().isEmpty()); // nothing ran
}

TEST_F(Terminal, RunPrintsEachStepAndJournalsEveryStatementInOrder) {
    const Resultado r = Executa();
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(r.saida, QStringLiteral("Empresa: POMAR_COXILHA_FRIA\nVersão atual: 15\n"
                                      "Versão futura: não gravada por esta atualização\n"
                                      "05 - CRIA TABELA: 100 passos\n"
                                      "Operação realizada com sucesso!\n"));
    EXPECT_EQ(r.erros, QString());
    EXPECT_EQ(db.schema.scalar("select count(*) from information_schema.columns where "
                               "table_schema = '" +
                               db.schema.name() + "' and table_name = 'ensaio'"),
              "2");

    ASSERT_EQ(Diarios().size(), 1);
    const auto diario = Ultimo_Diario();
    const QString conexao_registrada = Nota(diario, "INICIO", "conexao").value(2);
    EXPECT_TRUE(conexao_registrada.contains("Schema=" + db.schema.name()));
    EXPECT_FALSE(conexao_registrada.contains("Password", Qt::CaseInsensitive));
    EXPECT_EQ(Nota(diario, "INICIO", "empresa").value(2), "Pomar_Coxilha_Fria");
    EXPECT_EQ(Nota(diario, "INICIO", "plano").value(2).left(9), "etapas 05");

    // Step, pass, query, statement: everything the run sent, in order.
    QVector<QStringList> enviadas;
    for (const auto& linha : Sql(diario))
        enviadas.append(linha.mid(1, 4));
    ASSERT_EQ(enviadas.size(), 9);
    // The session's own settings first, sent as the connection opens.
    EXPECT_EQ(enviadas[0], (QStringList{"-", "-", "FDConnection", "set DateStyle to 'ISO, DMY'"}));
    EXPECT_TRUE(enviadas[1][3].startsWith("set search_path to"));
    EXPECT_EQ(enviadas[2],
              (QStringList{"-", "-", "fdqry_Funcao", "select NME, SGL from FIL where COD = 1"}));
    EXPECT_EQ(enviadas[3],
              (QStringList{"-", "-", "fdqry_Funcao", "select VER_DAD as VER_DAD_ATU from CFG"}));
    EXPECT_TRUE(enviadas[4][3].contains(
        QString("'manutencao %1@")
            .arg(Nota(diario, "INICIO", "maquina").value(2).section(' ', -1))));
    EXPECT_TRUE(enviadas[5][3].startsWith("select pg_try_advisory_lock("));
    EXPECT_EQ(
        enviadas.mid(6),
        (QVector<QStringList>{{"05", "1", "fdqry_Funcao",
                               "select TABLE_NAME from USER_TABLES where TABLE_NAME = 'ENSAIO'"},
                              {"05", "1", "fdqry_Funcao",
                               "create table ENSAIO (COD NUMBER(6) not null, NME VARCHAR2(40))"},
                              {"05", "1", "fdqry_Funcao",
                               "alter table ENSAIO add constraint ENSAIO_PK  primary key (COD)"}}));
    for (const auto& linha : Sql(diario)) {
        ASSERT_EQ(linha.size(), 8) << linha.join(u'|').toStdString();
        // Microseconds: a round trip to the database never rounds to 0.
        EXPECT_GT(linha[6].toLongLong(), 0);
        EXPECT_EQ(linha[7], QString()); // no error
    }
    EXPECT_EQ(Sql(diario)[2][5], "1"); // rows fetched
    EXPECT_EQ(Sql(diario)[6][5], "0");
    EXPECT_EQ(diario.last(),
              (QStringList{"FIM", "sucesso", "Operação realizada com sucesso!\r\n"}));

    // Run again, as asked: the table is replaced, in a journal of its own.
    EXPECT_EQ(Executa(QStringLiteral("estrutura"), {"--repetir"}).codigo, 0);
    ASSERT_EQ(Diarios().size(), 2);
    EXPECT_TRUE(Sql(Ultimo_Diario()).at(7).value(4).startsWith("drop table ENSAIO purge"));
}

TEST_F(Terminal, FailedStepExits1WithMessage265OnStandardErrorAndJournalsTheError) {
    const Resultado r = Executa(QStringLiteral("falha"));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.saida.endsWith("05 - CRIA TABELA: falhou no passo 50\n"))
        << r.saida.toStdString();
    const auto falha = Sql(Ultimo_Diario()).last();
    EXPECT_EQ(falha.mid(1, 4), (QStringList{"05", "50", "fdqry_Funcao",
                                            "create table ENSAIO (COD TIPO_QUE_NAO_EXISTE)"}));
    ASSERT_EQ(falha.size(), 8);
    EXPECT_TRUE(falha[7].contains("tipo_que_nao_existe")) << falha[7].toStdString();
    EXPECT_EQ(r.erros, QStringLiteral("Não foi possível realizar esta operação!\n\n"
                                      "05 - CRIA TABELA\n\ni = 50\n\n") +
                           falha[7] +
                           QStringLiteral("\n\nRestauração da base de dados necessária\n"
                                          "Contate o suporte técnico para instruções\n"));
    EXPECT_EQ(Ultimo_Diario().last().mid(0, 2), (QStringList{"FIM", "falha"}));
}

TEST_F(Terminal, RefusedStartUpExits2AndTellsTheRealCause) {
    for (QString& parametro : conexao)
        if (parametro.startsWith("Port="))
            parametro = "Port=1";
    const Resultado r = Executa();
    EXPECT_EQ(r.codigo, 2);
    EXPECT_TRUE(r.saida.isEmpty());
    const auto diario = Ultimo_Diario();
    const QString causa = Nota(diario, "ERRO", {}).value(1);
    EXPECT_TRUE(causa.contains(".s.PGSQL.1\"")) << causa.toStdString(); // the wrong port
    // The dialog keeps its text; the cause comes beside it.
    EXPECT_TRUE(r.erros.contains("manutencao: " + causa + "\n")) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.endsWith(Erro_Geral)) << r.erros.toStdString();
    EXPECT_EQ(Sql(diario).last().value(7), causa); // the statement that met it
    EXPECT_EQ(diario.last().mid(0, 2), (QStringList{"FIM", "recusada"}));
}

// Where no window system can be reached, Qt would end the window's process in its own words: the
// start-up refuses first with the general error, its cause said on standard error and in the
// journal, before any statement.
TEST_F(Terminal, WindowWithoutAWindowSystemIsRefusedWithTheGeneralError) {
    ausentes << QStringLiteral("DISPLAY") << QStringLiteral("WAYLAND_DISPLAY")
             << QStringLiteral("QT_QPA_PLATFORM");
    const Resultado r = Termina(*Inicia(Programa, {}));
    EXPECT_EQ(r.codigo, 2);
    const QString causa = QStringLiteral("não há tela disponível; use --executar ou --simular");
    EXPECT_TRUE(r.erros.startsWith("manutencao: " + causa + "\n")) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.endsWith(Erro_Geral)) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.isEmpty());
    const auto diario = Ultimo_Diario();
    EXPECT_EQ(Nota(diario, "ERRO", {}).value(1), causa);
    EXPECT_TRUE(Sql(diario).isEmpty());
    ASSERT_FALSE(diario.isEmpty());
    EXPECT_EQ(diario.last().mid(0, 2), (QStringList{"FIM", "recusada"}));
}

TEST_F(Terminal, TwoRunsStartedTogetherOneRunsTheOtherNamesItAndRefuses) {
    Segura_Tabela();
    auto primeira = Inicia(Programa_Ensaio, {"--executar"});
    auto segunda = Inicia(Programa_Ensaio, {"--executar"});
    QProcess* recusada = nullptr;
    QProcess* executando = nullptr;
    const QDeadlineTimer prazo(30000);
    while (!recusada && !prazo.hasExpired()) {
        for (auto [esta, outra] :
             {std::pair{primeira.get(), segunda.get()}, std::pair{segunda.get(), primeira.get()}})
            if (esta->waitForFinished(50)) {
                recusada = esta;
                executando = outra;
                break;
            }
    }
    ASSERT_NE(recusada, nullptr);
    const Resultado r = Termina(*recusada);
    EXPECT_EQ(r.codigo, 2);
    EXPECT_EQ(r.erros, QStringLiteral("A base de dados já está sendo atualizada por outra "
                                      "execução deste programa.\n\nMáquina: %1\nProcesso: %2\n\n"
                                      "Aguarde o fim dessa atualização antes de executar outra.\n")
                           .arg(QSysInfo::machineHostName())
                           .arg(executando->processId()));
    EXPECT_EQ(executando->state(), QProcess::Running); // still waiting for the table

    Solta_Tabela();
    EXPECT_EQ(Termina(*executando).codigo, 0);
    // The lock went with the run that held it.
    EXPECT_EQ(Executa(QStringLiteral("estrutura"), {"--repetir"}).codigo, 0);
}

// The lock held by a session whose program, on this machine, is gone: the refusal says so and
// names the session to end.
TEST_F(Terminal, RefusalNamesAHolderWhoseProcessIsGoneAndTheSessionItLeft) {
    QProcess acabado;
    acabado.start(QStringLiteral("sh"), {"-c", "echo $$"});
    ASSERT_TRUE(acabado.waitForFinished());
    const QString morto = QString::fromLatin1(acabado.readAllStandardOutput()).trimmed();
    db.schema.exec(QStringLiteral("select set_config('application_name', 'manutencao %1@%2', "
                                  "false);select pg_advisory_lock(hashtext('MANUTENCAO'), "
                                  "hashtext(current_schema()))")
                       .arg(morto, QSysInfo::machineHostName()));
    const QString sessao = db.schema.scalar(QStringLiteral("select pg_backend_pid()"));
    const Resultado r = Executa();
    EXPECT_EQ(r.codigo, 2);
    EXPECT_TRUE(r.erros.contains(QStringLiteral("Processo: %1\n\no processo %1 já terminou; a "
                                                "sessão dele no banco de dados ainda está ativa "
                                                "(processo %2 do servidor")
                                     .arg(morto, sessao)))
        << r.erros.toStdString();
}

TEST_F(Terminal, KilledRunLeavesItsJournalUpToTheStatementSentAndItsLockGoes) {
    Segura_Tabela();
    auto morta = Inicia(Programa_Ensaio, {"--executar"});
    ASSERT_TRUE(Espera_Instrucao_Em_Curso("drop table ENSAIO purge"));
    morta->kill();
    morta->waitForFinished();
    const auto sql = Sql(Ultimo_Diario());
    EXPECT_EQ(sql.last(),
              (QStringList{"SQL", "05", "1", "fdqry_Funcao", "drop table ENSAIO purge"}));
    EXPECT_EQ(Ultimo_Diario().last(), sql.last()); // nothing after it: no end was written

    // The session of the killed process ends once its statement does; its lock goes with it.
    Solta_Tabela();
    const QDeadlineTimer prazo(20000);
    while (db.schema.scalar(Chave_Trava()) != "0" && !prazo.hasExpired())
        QThread::msleep(50);
    const Resultado r = Executa(QStringLiteral("estrutura"), {"--base-restaurada"});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
}

// The journal folder missing, or a file in its place, each said as what it is.
// A password holding ';' and '"' is written in double quotes, the quote inside it twice; the
// journal never holds it.
TEST_F(Terminal, PasswordInDoubleQuotesMayHoldSemicolonsAndIsJournaledNowhere) {
    const QString senha = QStringLiteral("se;g\"re'do");
    QSqlQuery alteracao(db.dados.FDConnection.Database());
    ASSERT_TRUE(alteracao.exec(QStringLiteral("alter role %1 password '%2'")
                                   .arg(db.schema.name(), QString(senha).replace("'", "''"))))
        << alteracao.lastError().text().toStdString();
    conexao.removeIf([](const QString& parametro) { return parametro.startsWith("Password="); });
    conexao << QStringLiteral("Password = \"%1\" ").arg(QString(senha).replace("\"", "\"\""));
    const Resultado r = Executa();
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    QFile diario(Diarios().value(0));
    ASSERT_TRUE(diario.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(diario.readAll());
    EXPECT_TRUE(texto.contains("Schema=" + db.schema.name()));
    for (const QString& parte : {QStringLiteral("se;g"), QStringLiteral("re'do")})
        EXPECT_FALSE(texto.contains(parte)) << texto.toStdString();
}

TEST_F(Terminal, MissingJournalFolderFallsBackToTheTemporaryFolderSaidOnce) {
    for (const bool arquivo : {false, true}) {
        SCOPED_TRACE(arquivo);
        ASSERT_TRUE(QDir(Pasta_Diario()).removeRecursively());
        ASSERT_TRUE(QDir(pasta.filePath(QStringLiteral("tmp"))).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(pasta.filePath(QStringLiteral("tmp"))));
        if (arquivo) {
            QFile no_lugar(Pasta_Diario());
            ASSERT_TRUE(no_lugar.open(QIODevice::WriteOnly));
        }
        const Resultado r = Executa();
        EXPECT_EQ(r.codigo, 0);
        const QStringList reserva = QDir(pasta.filePath(QStringLiteral("tmp")))
                                        .entryList({"manutencao_*.log"}, QDir::Files);
        ASSERT_EQ(reserva.size(), 1);
        const QString motivo = arquivo ? QStringLiteral("%1 é um arquivo, não uma pasta")
                                       : QStringLiteral("a pasta %1/ não existe");
        EXPECT_TRUE(r.erros.startsWith(
            QStringLiteral("manutencao: diário de execução fora de %1/ (%2); diário em %3\n")
                .arg(Pasta_Diario(), motivo.arg(Pasta_Diario()),
                     pasta.filePath("tmp/" + reserva[0]))))
            << r.erros.toStdString();
        const auto diario = Le_Diario(pasta.filePath("tmp/" + reserva[0]));
        EXPECT_EQ(diario.first().value(0), "AVISO");
        EXPECT_EQ(diario.last().mid(0, 2), (QStringList{"FIM", "sucesso"}));
    }
}

// TMPDIR naming a folder that does not exist: neither the journal nor the reports of a dry run go
// anywhere else (Qt's temporary path is then empty, which named the root), and the cause names it.
TEST_F(Terminal, MissingTemporaryFolderIsNamedAndNothingIsWrittenElsewhere) {
    const QString temporaria = pasta.filePath(QStringLiteral("nao_existe"));
    ambiente_extra.insert("TMPDIR", temporaria);
    ASSERT_TRUE(QDir(Pasta_Diario()).removeRecursively());
    const QStringList na_raiz = QDir::root().entryList({"manutencao_*"});
    const Resultado r = Simula(QStringLiteral("arquivos"));
    EXPECT_EQ(r.codigo, 2);
    const QString causa =
        QStringLiteral("a pasta temporária %1 (TMPDIR) não existe").arg(temporaria);
    EXPECT_EQ(r.erros,
              QStringLiteral("manutencao: diário de execução fora de %1/ (a pasta %1/ não existe); "
                             "sem diário de execução (%2)\n"
                             "manutencao: a pasta temporária dos relatórios não pôde ser criada: "
                             "%2\n")
                  .arg(Pasta_Diario(), causa));
    EXPECT_EQ(QDir::root().entryList({"manutencao_*"}), na_raiz);
    EXPECT_FALSE(QFileInfo::exists(temporaria));
}

namespace {

// Rows that step 09 corrects: a product in kilos with a unit weight, a label without a quantity,
// two romaneios with weight but no stock, and a write-off weighed unlike its product.
const QString Dados_Corrigiveis = QStringLiteral(
    "insert into PDT (FIL_COD, COD, NME, TPO_COD, UND_SGL, PSO_COD, PSO_LIQ) values (1, 101, "
    "'Gala granel', 2, 'kg', 3, 1);"
    "insert into PDT (FIL_COD, COD, NME, TPO_COD, UND_SGL, PSO_COD, PSO_LIQ, PSO_AGR) values "
    "(1, 102, 'Fuji cx 18 kg', 7, 'cx', 1, 18, 1.2);"
    "insert into ETQ (FIL_COD, NUM, ROM_NUM, QDE, PSO) values (1, 700002, 5002, null, 12);"
    "insert into ROM (FIL_COD, NUM, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) "
    "values (1, 5003, 0, 35.5, 38, 50, 500, 540);"
    "insert into ROM (FIL_COD, NUM, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) "
    "values (1, 5004, 0, 1, 1, 20, 200, 216);"
    "insert into PDT_PED_ITE_BXA (FIL_COD, PED_NUM, SEQ, PDT_COD, NUM, QDE, PSO_LIQ, PSO_BRU) "
    "values (1, 900, 1, 102, 5002, 24, 430, 460)");

// Rows by statement, as the journal tells them for the run's steps.
QStringList Linhas_Por_Instrucao(const QVector<QStringList>& diario) {
    QStringList linhas;
    for (const auto& linha : Sql(diario))
        if (linha.value(1) != QLatin1String("-"))
            linhas.append(linha.value(5) + u' ' + linha.value(4));
    return linhas;
}

} // namespace

TEST_F(Terminal, DryRunPrintsTheRowsEachStatementWouldChangeAndLeavesTheSchemaAsItWas) {
    db.load(Dados_Corrigiveis);
    const QString antes = Retrato();
    const Resultado r = Simula(QStringLiteral("dados"));
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(r.erros, QString());
    EXPECT_EQ(Retrato(), antes);

    const QStringList saida = r.saida.split(u'\n');
    EXPECT_EQ(saida.mid(0, 4), (QStringList{"Empresa: POMAR_COXILHA_FRIA", "Versão atual: 15",
                                            "Versão futura: não gravada por esta atualização",
                                            "Simulação: nada será gravado."}));
    // Without a report step there is no report folder.
    EXPECT_TRUE(QDir(pasta.filePath("tmp")).entryList({"manutencao_simulacao_*"}).isEmpty());
    EXPECT_EQ(saida.mid(4, 7),
              (QStringList{
                  "09 - PREENCHE CAMPO",
                  "  1 linha: update PDT set PSO_COD=null, PSO_LIQ=null where TPO_COD < 6 and "
                  "UND_SGL = 'kg' and PSO_LIQ is not...",
                  "  1 linha: update ETQ set QDE=0, PSO=0 where QDE is null",
                  "  2 linhas: update ROM set PSO_LIQ=0, PSO_BRU=0 where QDE = 0 and (PSO_LIQ <> 0 "
                  "or PSO_BRU <> 0)",
                  "  1 linha: UPDATE ( SELECT bxa.PSO_LIQ AS old_PSO_LIQ, bxa.PSO_BRU AS "
                  "old_PSO_BRU, bxa.QDE, pdt.PSO_LIQ AS P...",
                  "09 - PREENCHE CAMPO: 100 passos",
                  "Linhas que as instruções da atualização atingiriam (uma linha excluída e "
                  "incluída de novo conta duas vezes):",
              }));
    // Ended in its own words, not in message 261's.
    EXPECT_EQ(saida.mid(11),
              (QStringList{"09 - PREENCHE CAMPO", "  PDT                 1 linha (1 alterada)",
                           "  ETQ                 1 linha (1 alterada)",
                           "  ROM                 2 linhas (2 alteradas)",
                           "  PDT_PED_ITE_BXA     1 linha (1 alterada)",
                           "Simulação concluída sem erros: nada foi gravado.", ""}));

    const auto simulado = Ultimo_Diario();
    EXPECT_EQ(Nota(simulado, "INICIO", "modo").value(2), "simulação");
    EXPECT_EQ(simulado.at(simulado.size() - 3),
              (QStringList{"ROLLBACK", "simulação: nada foi gravado"}));
    EXPECT_EQ(simulado.last(),
              (QStringList{"FIM", "sucesso", "Simulação concluída sem erros: nada foi gravado."}));

    // The real run afterwards changes what the dry run said it would.
    EXPECT_EQ(Executa(QStringLiteral("dados")).codigo, 0);
    EXPECT_NE(Retrato(), antes);
    const auto real = Ultimo_Diario();
    EXPECT_EQ(Nota(real, "INICIO", "modo").value(2), "terminal");
    EXPECT_EQ(Linhas_Por_Instrucao(real), Linhas_Por_Instrucao(simulado));
}

// The program reads the locale of the installation's server: its counts are grouped as a Brazilian
// administrator reads them.
TEST_F(Terminal, DryRunCountsAreGroupedByTheServersLocale) {
    db.load(QStringLiteral("insert into ETQ (FIL_COD, NUM, QDE, PSO) select 1, n, null, 1 from "
                           "generate_series(1, 1234) n"));
    const Resultado r = Simula(QStringLiteral("dados"));
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(
        r.saida.contains("\n  1.234 linhas: update ETQ set QDE=0, PSO=0 where QDE is null\n"))
        << r.saida.toStdString();
    EXPECT_TRUE(r.saida.contains("\n  ETQ                 1.234 linhas (1.234 alteradas)\n"));
}

// Under Oracle's driver model, the query the start-up read the company with, and that the step's
// balance select then runs on, commits nothing inside the dry run.
TEST_F(Terminal, DryRunOfTheDataStepUnderOraclesDriverModelLeavesTheSchemaAsItWas) {
    ambiente_extra.insert("MANUTENCAO_SIMULAR_COMO_ORACLE", "1");
    db.load(Dados_Corrigiveis);
    const QString antes = Retrato();
    const Resultado r = Simula(QStringLiteral("dados"));
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(Retrato(), antes);
    EXPECT_TRUE(r.saida.endsWith("Simulação concluída sem erros: nada foi gravado.\n"));
}

// The same on the demonstration build, whose steps 20 to 22 insert screens and read through the
// query the start-up used.
TEST_F(Terminal, DryRunOfTheReportStepsUnderOraclesDriverModelLeavesTheSchemaAsItWas) {
    ambiente_extra.insert("MANUTENCAO_SIMULAR_COMO_ORACLE", "1");
    db.load(Dados_Corrigiveis);
    const QString antes = Retrato();
    const Resultado r = Termina(*Inicia(Programa_Demonstracao, {"--simular"}));
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains("20 - INCLUI TELA: 999 passos")) << r.saida.toStdString();
    EXPECT_EQ(Retrato(), antes);
}

TEST_F(Terminal, DryRunWithOraclesRuleListsTheStructureStatementsAndSendsNone) {
    ambiente_extra.insert("MANUTENCAO_SIMULAR_COMO_ORACLE", "1");
    const QString antes = Retrato();
    const Resultado r = Simula();
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(Retrato(), antes);
    EXPECT_TRUE(r.saida.contains(
        "05 - CRIA TABELA\n"
        "  não simulado: create table ENSAIO (COD NUMBER(6) not null, NME VARCHAR2(40))\n"
        "  não simulado: alter table ENSAIO add constraint ENSAIO_PK primary key (COD)\n"
        "05 - CRIA TABELA: 100 passos\n"))
        << r.saida.toStdString();
    EXPECT_TRUE(r.saida.endsWith("05 - CRIA TABELA\n  2 instruções não simuladas\n"
                                 "Simulação concluída sem erros: nada foi gravado.\n"));

    const auto diario = Ultimo_Diario();
    EXPECT_EQ(Nota(diario, "INICIO", "modo").value(2), "simulação, com a regra do Oracle");
    // The dictionary check still runs; the structure statements are journaled, never sent.
    QStringList enviadas;
    for (const auto& linha : Sql(diario))
        if (linha.value(1) == "05")
            enviadas.append(linha.value(4));
    EXPECT_EQ(enviadas,
              QStringList{"select TABLE_NAME from USER_TABLES where TABLE_NAME = 'ENSAIO'"});
    QStringList nao_simuladas;
    for (const auto& linha : diario)
        if (linha.value(0) == "NAO_SIMULADO")
            nao_simuladas.append(linha.mid(1).join(u'|'));
    EXPECT_EQ(nao_simuladas,
              (QStringList{"05|1|fdqry_Funcao|create table ENSAIO (COD NUMBER(6) not null, NME "
                           "VARCHAR2(40))",
                           "05|1|fdqry_Funcao|alter table ENSAIO add constraint ENSAIO_PK  "
                           "primary key (COD)"}));

    // Without the rule, PostgreSQL runs the structure statements and rolls them back.
    ambiente_extra.clear();
    EXPECT_EQ(Simula().codigo, 0);
    EXPECT_EQ(Retrato(), antes);
    EXPECT_TRUE(Sql(Ultimo_Diario()).at(7).value(4).startsWith("create table ENSAIO"));
}

TEST_F(Terminal, FailedDryRunShowsTheStatementAndTheMessageAndLeavesNothing) {
    const QString antes = Retrato();
    const Resultado r = Simula(QStringLiteral("falha"));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(Retrato(), antes);
    const QString mensagem = Sql(Ultimo_Diario()).last().value(7);
    EXPECT_TRUE(mensagem.contains("tipo_que_nao_existe")) << mensagem.toStdString();
    EXPECT_EQ(r.erros,
              "Instrução que falhou: create table ENSAIO (COD TIPO_QUE_NAO_EXISTE)\n"
              "Não foi possível realizar esta operação!\n\n05 - CRIA TABELA\n\ni = 50\n\n" +
                  mensagem +
                  "\n\nSimulação desfeita: nada foi gravado\n"
                  "Não é preciso restaurar a base de dados\n");
    EXPECT_TRUE(r.saida.contains("05 - CRIA TABELA: falhou no passo 50\n"))
        << r.saida.toStdString();
    EXPECT_TRUE(
        r.saida.endsWith("Simulação falhou em 05 - CRIA TABELA, no passo 50: nada foi gravado.\n"))
        << r.saida.toStdString();
    EXPECT_EQ(Ultimo_Diario().last().mid(0, 2), (QStringList{"FIM", "falha"}));
}

// The step ends its own session's server process: the dry run's rollback then fails. The session
// is abandoned, never ended the normal way (which on Oracle commits), the cause is told on
// standard error and in the journal, and the run exits 1 with nothing written.
TEST_F(Terminal, DryRunWhoseRollbackFailsExits1WithTheCauseAndWritesNothing) {
    const QString antes = Retrato();
    const Resultado r = Simula(QStringLiteral("sessao"));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_EQ(Retrato(), antes);
    const qsizetype causa = r.erros.indexOf("A transação da simulação não pôde ser desfeita: ");
    ASSERT_GE(causa, 0) << r.erros.toStdString();
    // After the step's own failure, which message 265 tells.
    EXPECT_LT(r.erros.indexOf("18 - RODA PROGRAMA\n\ni = 2\n\n"), causa) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains("A sessão foi abandonada sem ser encerrada, para que a base de "
                                 "dados a desfaça quando este programa terminar.\n"))
        << r.erros.toStdString();
    const auto diario = Ultimo_Diario();
    const QStringList erro = Nota(diario, "ERRO", {});
    EXPECT_TRUE(erro.value(1).startsWith("A transação da simulação não pôde ser desfeita: "))
        << erro.join(u'|').toStdString();
    EXPECT_TRUE(Nota(diario, "ROLLBACK", {}).isEmpty());
    EXPECT_EQ(diario.last().mid(0, 2), (QStringList{"FIM", "falha"}));
    // Its last line does not say that nothing was written: that is for the database to do.
    EXPECT_TRUE(r.saida.endsWith("Simulação falhou: a transação não pôde ser desfeita nesta "
                                 "sessão; a base de dados a desfaz quando este programa "
                                 "terminar.\n"))
        << r.saida.toStdString();
}

TEST_F(Terminal, DryRunTouchesNoFileAndWritesItsReportsOnlyToItsTemporaryFolder) {
    db.load(Dados_Corrigiveis + QStringLiteral(";update ROM set ENT_DTA = '01/03/2026'"));
    const QString temporarios = pasta.filePath("drives/c/Vindara/Temp");
    ASSERT_TRUE(QDir().mkpath(temporarios));
    for (const char* nome : {"a.tmp", "rel_old.dat"}) {
        QFile arquivo(temporarios + u'/' + QLatin1String(nome));
        ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    }
    const QString cfg_antes = db.schema.scalar("select VER_DAD from CFG");
    const Resultado r = Simula(QStringLiteral("arquivos"));
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(QDir(temporarios).entryList(QDir::Files), (QStringList{"a.tmp", "rel_old.dat"}));
    EXPECT_TRUE(r.saida.contains("14 - EXCLUI ARQUIVO\n  excluiria C:\\Vindara\\Temp\\a.tmp\n"))
        << r.saida.toStdString();
    EXPECT_TRUE(r.saida.contains("15 - RENOMEIA ARQUIVO\n  renomearia "
                                 "C:\\Vindara\\Temp\\rel_old.dat para rel_.txt\n"));
    EXPECT_TRUE(r.saida.contains("  a versão de dados 16 seria gravada\n"));
    EXPECT_EQ(db.schema.scalar("select VER_DAD from CFG"), cfg_antes);
    // The data folder keeps the journal alone: no backup script was written.
    EXPECT_EQ(QDir(Pasta_Diario()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(QDir(pasta.filePath("drives/c/OneDrive")).exists());

    const QString linha = r.saida.split(u'\n').value(3);
    ASSERT_TRUE(linha.startsWith("Simulação: nada será gravado; relatórios em "));
    const QString relatorios = linha.section(QStringLiteral(" em "), 1);
    ASSERT_TRUE(relatorios.startsWith(pasta.filePath("tmp/manutencao_simulacao_")));
    EXPECT_EQ(QDir(relatorios).entryList(QDir::Files),
              (QStringList{"PSO_.txt", "Romaneio - POMAR_COXILHA_FRIA.txt"}));
    QFile colunas(relatorios + "PSO_.txt");
    ASSERT_TRUE(colunas.open(QIODevice::ReadOnly));
    EXPECT_TRUE(colunas.readAll().contains("ROM......................PSO_LIQ"));
}

// What a dry run lists once the steps are over comes after the last step's line, under no step's
// caption, even when that step is 22, which moves no total gauge.
TEST_F(Terminal, DryRunListsTheVersionAfterTheLastStepsLine) {
    const Resultado r = Simula(QStringLiteral("arquivos"));
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.contains("21 - ONDE USA CAMPO: 100 passos\n"
                                 "22 - DIFERENCA ESTOQUE ROMANEIO: 0 passos\n"
                                 "  a versão de dados 16 seria gravada\n"
                                 "  os scripts de backup e restauração seriam gerados em "
                                 "C:\\Vindara\\Dados\\\n"
                                 "Linhas que as instruções da atualização atingiriam"))
        << r.saida.toStdString();
    EXPECT_FALSE(r.saida.contains("Operação realizada com sucesso!"));
    EXPECT_TRUE(r.saida.endsWith("\nSimulação concluída sem erros: nada foi gravado.\n"));
}

TEST_F(Terminal, FailedStepNamesItsPassAndOnePassIsSingular) {
    // The column report's folder is missing: step 21 fails in its first pass.
    const Resultado r = Executa(QStringLiteral("arquivos"));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.saida.endsWith("14 - EXCLUI ARQUIVO: 100 passos\n"
                                 "15 - RENOMEIA ARQUIVO: 100 passos\n"
                                 "21 - ONDE USA CAMPO: falhou no passo 1\n"))
        << r.saida.toStdString();
}

TEST_F(Terminal, LoggedUsersRefuseTheRunUnlessDisconnectedAndADryRunDisconnectsNobody) {
    QProcess cliente;
    cliente.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    ASSERT_TRUE(cliente.waitForStarted());
    ambiente_extra.insert("MANUTENCAO_CLIENTE_ERP", "sleep");
    db.load(QStringLiteral("insert into USU_LOG (PID, USU, CPU, TRS, LGN) values (%1, 'EXPEDICAO', "
                           "'BALANCA01', 1, null);insert into USU_LOG (PID, USU, CPU, TRS, LGN) "
                           "values (0, 'ADMIN', 'ESCRITORIO', 2, null)")
                .arg(cliente.processId()));
    const QString lista =
        QStringLiteral("Usuários logados:\n"
                       "  PID      USUÁRIO          COMPUTADOR               TRS  "
                       "LOGON\n"
                       "  0        ADMIN            ESCRITORIO               2\n"
                       "  %1 EXPEDICAO        BALANCA01                1\n")
            .arg(QString::number(cliente.processId()), -8);

    Resultado r = Executa(QStringLiteral("usuarios"));
    EXPECT_EQ(r.codigo, 2);
    EXPECT_EQ(r.saida, lista);
    EXPECT_EQ(r.erros, "Há usuários conectados ao sistema: a atualização não foi executada.\n"
                       "Desconecte-os, ou execute com --desconectar-usuarios para que este "
                       "programa os desconecte.\n");
    EXPECT_EQ(Ultimo_Diario().last().mid(0, 2), (QStringList{"FIM", "recusada"}));

    r = Simula(QStringLiteral("usuarios"), {"--desconectar-usuarios"});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.startsWith(lista + "Simulação: ninguém foi desconectado.\n"));
    EXPECT_EQ(db.schema.scalar("select count(*) from USU_LOG"), "2");
    EXPECT_EQ(cliente.state(), QProcess::Running);

    r = Executa(QStringLiteral("usuarios"), {"--desconectar-usuarios"});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.startsWith(
        lista + "Desconectado: ADMIN em ESCRITORIO (PID 0)\n" +
        QStringLiteral("Desconectado: EXPEDICAO em BALANCA01 (PID %1)\n").arg(cliente.processId())))
        << r.saida.toStdString();
    EXPECT_TRUE(
        r.saida.endsWith("05 - CRIA TABELA: 100 passos\nOperação realizada com sucesso!\n"));
    EXPECT_EQ(db.schema.scalar("select count(*) from USU_LOG"), "0");
    EXPECT_TRUE(cliente.waitForFinished(10000)); // its process was ended
}

// The setting ticks the option on the build's own plan: the demonstration build checks the logged
// users, then runs its steps 20 to 22.
TEST_F(Terminal, LoggedUsersSettingTicksTheOptionOnTheBuildsOwnPlan) {
    db.load(QStringLiteral("insert into USU_LOG (PID, USU, CPU, TRS, LGN) values (0, 'ADMIN', "
                           "'ESCRITORIO', 2, null)"));
    variaveis << QStringLiteral("MANUTENCAO_TESTA_USUARIOS_LOGADOS=1");
    const Resultado r = Termina(*Inicia(Programa_Demonstracao, {"--simular"}));
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.startsWith("Usuários logados:\n")) << r.saida.toStdString();
    static const QRegularExpression linha_da_etapa(QStringLiteral("^\\d\\d - [^:]+: "));
    const QStringList etapas = r.saida.split(u'\n').filter(linha_da_etapa);
    EXPECT_EQ(etapas,
              (QStringList{"20 - INCLUI TELA: 999 passos", "21 - ONDE USA CAMPO: 100 passos",
                           "22 - DIFERENCA ESTOQUE ROMANEIO: 0 passos"}));
    EXPECT_EQ(Nota(Ultimo_Diario(), "INICIO", "plano").value(2),
              "etapas 20 21 22; testa usuários logados: sim; valida e atualiza versão: não");
}

TEST_F(Terminal, FailureOfTheLoggedUsersCheckIsTheWindowsError) {
    db.load(QStringLiteral("drop table USU_LOG"));
    const Resultado r = Executa(QStringLiteral("usuarios"));
    EXPECT_EQ(r.codigo, 2);
    EXPECT_TRUE(r.erros.startsWith("Não foi possível realizar esta operação!\n\nDESCRIÇÃO DO ERRO:"
                                   "\n\nTela de Usuários Logados:\n"))
        << r.erros.toStdString();
    EXPECT_TRUE(r.erros.contains("usu_log")) << r.erros.toStdString();
}

TEST_F(Terminal, KilledDryRunIsRolledBackByTheDatabase) {
    db.load(Dados_Corrigiveis);
    const QString antes = Retrato();
    // The products and labels are corrected; the romaneios wait for another session.
    db.schema.exec(QStringLiteral("begin;lock table ROM in exclusive mode"));
    auto morta = Inicia(Programa_Ensaio, {"--simular"}, QStringLiteral("dados"));
    ASSERT_TRUE(
        Espera_Instrucao_Em_Curso("update ROM set QDE=0, PSO_LIQ=0, PSO_BRU=0 where QDE is null"));
    EXPECT_EQ(Sql(Ultimo_Diario()).at(6).mid(4, 2),
              (QStringList{"update PDT set PSO_COD=null, PSO_LIQ=null where TPO_COD < 6 and "
                           "UND_SGL = 'kg' and PSO_LIQ is not null",
                           "1"}));
    morta->kill();
    morta->waitForFinished();
    Solta_Tabela();
    const QDeadlineTimer prazo(20000);
    while (db.schema.scalar(Chave_Trava()) != "0" && !prazo.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(Retrato(), antes);
}

TEST_F(Terminal, ADryRunAndARealRunNeverRunSideBySide) {
    Segura_Tabela();
    // The dry run holds the schema while it waits for the table; a real run is refused.
    auto simulacao = Inicia(Programa_Ensaio, {"--simular"});
    ASSERT_TRUE(Espera_Instrucao_Em_Curso("drop table ENSAIO purge"));
    Resultado r = Executa();
    EXPECT_EQ(r.codigo, 2);
    EXPECT_TRUE(r.erros.startsWith("A base de dados já está sendo atualizada por outra execução"))
        << r.erros.toStdString();
    Solta_Tabela();
    EXPECT_EQ(Termina(*simulacao).codigo, 0);

    // And the other way round; the dry run left the table there.
    db.schema.exec(QStringLiteral("begin;lock table ENSAIO in access share mode"));
    auto real = Inicia(Programa_Ensaio, {"--executar"});
    ASSERT_TRUE(Espera_Instrucao_Em_Curso("drop table ENSAIO purge"));
    r = Simula();
    EXPECT_EQ(r.codigo, 2);
    EXPECT_TRUE(r.erros.startsWith("A base de dados já está sendo atualizada por outra execução"))
        << r.erros.toStdString();
    Solta_Tabela();
    EXPECT_EQ(Termina(*real).codigo, 0);
}

TEST_F(Terminal, LockWaitIsToldWithItsHolderAndWithLimit0TheRunGoesOnOnceTheLockGoes) {
    variaveis << QStringLiteral("MANUTENCAO_BLOQUEIO_ESPERA=0");
    db.schema.exec(QStringLiteral("create table ENSAIO (COD numeric(6))"));
    const QString titular = Bloqueia(QStringLiteral("lock table ENSAIO in access share mode"));
    auto execucao = Inicia(Programa_Ensaio, {"--executar"});
    const QRegularExpression aviso(QStringLiteral("^aguardando %1, há [5-9] s$")
                                       .arg(Bloqueio_De(QStringLiteral("ENSAIO"), titular)));
    const bool avisou = Espera_Aviso(aviso);
    Solta_Tabela();
    const Resultado r = Termina(*execucao);
    ASSERT_TRUE(avisou) << r.erros.toStdString();
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_TRUE(r.saida.endsWith("05 - CRIA TABELA: 100 passos\nOperação realizada com sucesso!\n"))
        << r.saida.toStdString();

    // Standard error says what the journal says.
    const QStringList erros = r.erros.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GE(erros.size(), 2) << r.erros.toStdString();
    EXPECT_TRUE(aviso.match(erros.first().mid(12)).hasMatch()) << r.erros.toStdString();
    EXPECT_TRUE(erros.first().startsWith("manutencao: "));
    EXPECT_TRUE(
        erros.last().startsWith("manutencao: bloqueio liberado: a instrução terminou após "))
        << r.erros.toStdString();

    // The waiting statement's line, cut by the notices, is written whole once it has ended.
    const auto diario = Ultimo_Diario();
    const QStringList enviada{"SQL", "05", "1", "fdqry_Funcao", "drop table ENSAIO purge"};
    const qsizetype cortada = diario.indexOf(enviada);
    ASSERT_GT(cortada, 0);
    qsizetype depois = cortada + 1;
    while (diario.value(depois).value(0) == QLatin1String("AVISO"))
        ++depois;
    ASSERT_GE(depois, cortada + 3);
    EXPECT_TRUE(aviso.match(diario[cortada + 1].value(1)).hasMatch());
    EXPECT_TRUE(diario[depois - 1].value(1).startsWith("bloqueio liberado: "));
    const QStringList inteira = diario.value(depois);
    ASSERT_EQ(inteira.size(), 8) << inteira.join(u'|').toStdString();
    EXPECT_EQ(inteira.mid(0, 5), enviada);
    EXPECT_GE(inteira[6].toInt(), 5000);
    EXPECT_EQ(inteira[7], QString());
    EXPECT_EQ(diario.last().mid(0, 2), (QStringList{"FIM", "sucesso"}));
}

TEST_F(Terminal, WaitPastTheLimitIsCancelledTheStepFailsNamingTheHolderAndALaterRunGoesThrough) {
    variaveis << QStringLiteral("MANUTENCAO_BLOQUEIO_ESPERA=2");
    db.schema.exec(QStringLiteral("create table ENSAIO (COD numeric(6))"));
    const QString titular = Bloqueia(QStringLiteral("lock table ENSAIO in access share mode"));
    const Resultado r = Executa();
    EXPECT_EQ(r.codigo, 1);
    const QString bloqueio = Bloqueio_De(QStringLiteral("ENSAIO"), titular);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^manutencao: cancelando a instrução, que "
                                                  "aguarda %1 há \\d+ s \\(limite de "
                                                  "MANUTENCAO_BLOQUEIO_ESPERA: 2 s\\)\n")
                                       .arg(bloqueio))
                    .match(r.erros)
                    .hasMatch())
        << r.erros.toStdString();
    const QRegularExpression falha(
        QStringLiteral(
            "\nNão foi possível realizar esta operação!\n\n05 - CRIA TABELA\n\ni = "
            "1\n\n(Instrução cancelada após aguardar \\d+ s %1\\.\n[^\n]*canceling "
            "statement due to user request(?:\n\\(57014\\))?)\n\nRestauração da base de dados "
            "necessária\nContate o suporte técnico para instruções\n$")
            .arg(bloqueio));
    const auto mensagem = falha.match(r.erros);
    ASSERT_TRUE(mensagem.hasMatch()) << r.erros.toStdString();
    const auto sql = Sql(Ultimo_Diario());
    EXPECT_EQ(sql.last().mid(0, 5),
              (QStringList{"SQL", "05", "1", "fdqry_Funcao", "drop table ENSAIO purge"}));
    EXPECT_EQ(sql.last().value(7).replace("\r\n", "\n"), mensagem.captured(1));

    // Only the run's statement was cancelled: the other session still holds its lock.
    EXPECT_EQ(
        db.schema.scalar(QStringLiteral("select count(*) from pg_locks where pid = "
                                        "pg_backend_pid() and relation = 'ensaio'::regclass")),
        "1");
    // The run's own lock went with it, and once the other session lets go a run goes through.
    const QDeadlineTimer prazo(20000);
    while (db.schema.scalar(Chave_Trava()) != "0" && !prazo.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(db.schema.scalar(Chave_Trava()), "0");
    Solta_Tabela();
    variaveis.clear();
    const Resultado depois = Executa(QStringLiteral("estrutura"), {"--base-restaurada"});
    EXPECT_EQ(depois.codigo, 0) << depois.erros.toStdString();
    EXPECT_EQ(depois.erros, QString());
}

TEST_F(Terminal, StartUpReadWaitingPastTheLimitEndsInTheGeneralErrorWithTheCause) {
    variaveis << QStringLiteral("MANUTENCAO_BLOQUEIO_ESPERA=1");
    const QString titular = Bloqueia(QStringLiteral("lock table FIL in access exclusive mode"));
    const Resultado r = Executa();
    Solta_Tabela();
    EXPECT_EQ(r.codigo, 2);
    EXPECT_TRUE(r.saida.isEmpty());
    const QRegularExpression causa(
        QStringLiteral("^Instrução cancelada após aguardar \\d+ s %1\\.\r\n[^\n]*canceling "
                       "statement due to user request(?:\n\\(57014\\))?$")
            .arg(Bloqueio_De(QStringLiteral("FIL"), titular)));
    const auto diario = Ultimo_Diario();
    const QString registrada = Nota(diario, "ERRO", {}).value(1);
    EXPECT_TRUE(causa.match(registrada).hasMatch()) << registrada.toStdString();
    EXPECT_EQ(Sql(diario).at(2).value(4),
              "select NME, SGL from FIL where COD = 1"); // after the session settings
    EXPECT_TRUE(r.erros.contains("manutencao: " + registrada + "\n")) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.endsWith(Erro_Geral)) << r.erros.toStdString();
}

TEST_F(Terminal, LockLimitThatIsNotANumberIsAStartUpErrorThatNamesIt) {
    variaveis << QStringLiteral("MANUTENCAO_BLOQUEIO_ESPERA=dez");
    const Resultado r = Executa();
    EXPECT_EQ(r.codigo, 2);
    EXPECT_TRUE(r.erros.startsWith("manutencao: MANUTENCAO_BLOQUEIO_ESPERA inválido: 'dez' ("))
        << r.erros.toStdString();
    EXPECT_TRUE(r.erros.endsWith(Erro_Geral)) << r.erros.toStdString();
    EXPECT_TRUE(Sql(Ultimo_Diario()).isEmpty()); // nothing was read
}

// The program itself before its first step: without a backup of the last 24 hours it refuses
// (2) unless told to go on; a recent one is named and the run goes on; a limit that is not a
// number refuses the start-up naming it. With no folder in PRM_GER the backups are looked for in
// \Vindara\, on drive C: here.
TEST_F(Terminal, WithoutARecentBackupTheRunIsRefusedUnlessTheOptionSaysToGoOn) {
    variaveis << QStringLiteral("MANUTENCAO_BACKUP_HORAS=24");
    const QString Cabecalho =
        QStringLiteral("Empresa: POMAR_COXILHA_FRIA\nVersão atual: 15\nVersão futura: não gravada "
                       "por esta atualização\n");
    const QString Sem_Backup =
        QStringLiteral("Nenhum backup das últimas 24 horas foi encontrado.\n\nNão há backup algum "
                       "nas pastas procuradas.\n\nPastas procuradas:\n  \\Vindara\\\n  "
                       "C:\\app\\vindara\\product\\21c\\admin\\XE\\dpdump\\ (não pôde ser "
                       "lida: a pasta não existe)\n");
    const QString Tabelas = QStringLiteral(
        "select count(*) from information_schema.tables where table_name = 'ensaio'");

    Resultado r = Executa();
    EXPECT_EQ(r.codigo, 2);
    EXPECT_EQ(r.saida, Cabecalho);
    EXPECT_EQ(r.erros, Sem_Backup + "A atualização não foi executada. Execute com "
                                    "--sem-backup-recente para executá-la mesmo assim.\n");
    EXPECT_EQ(db.schema.scalar(Tabelas), "0");
    EXPECT_EQ(Nota(Ultimo_Diario(), "BACKUP", {}).value(7), "recusada");
    EXPECT_EQ(Ultimo_Diario().last().mid(0, 2), (QStringList{"FIM", "recusada"}));

    r = Executa(QStringLiteral("estrutura"), {QStringLiteral("--sem-backup-recente")});
    EXPECT_EQ(r.codigo, 0);
    EXPECT_EQ(r.saida,
              Cabecalho + "05 - CRIA TABELA: 100 passos\nOperação realizada com sucesso!\n");
    EXPECT_EQ(r.erros,
              Sem_Backup + "A atualização segue sem backup recente (--sem-backup-recente).\n");
    EXPECT_EQ(db.schema.scalar(Tabelas), "1");

    // The night backup, taken a minute ago.
    const QString noite =
        pasta.filePath(QStringLiteral("drives/c/Vindara/POMAR_COXILHA_FRIA-3N.DMP"));
    QFile dump(noite);
    ASSERT_TRUE(dump.open(QIODevice::WriteOnly));
    const QDateTime feito = QDateTime::currentDateTime().addSecs(-60);
    ASSERT_TRUE(dump.setFileTime(feito, QFileDevice::FileModificationTime));
    dump.close();
    // The run before went to the end: running the plan again is asked for.
    r = Executa(QStringLiteral("estrutura"), {QStringLiteral("--repetir")});
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(r.saida, Cabecalho + "Backup mais recente: \\Vindara\\POMAR_COXILHA_FRIA-3N.DMP, " +
                           feito.toString(QStringLiteral("dd/MM/yyyy HH:mm")) +
                           " (há 0 h)\n05 - CRIA TABELA: 100 passos\nOperação realizada com "
                           "sucesso!\n");
    EXPECT_EQ(r.erros, QString());
    EXPECT_EQ(QFileInfo(noite).lastModified(), feito); // read, never written

    variaveis << QStringLiteral("MANUTENCAO_BACKUP_HORAS=-1");
    r = Executa(QStringLiteral("estrutura"), {QStringLiteral("--repetir")});
    EXPECT_EQ(r.codigo, 2);
    EXPECT_TRUE(r.erros.startsWith("manutencao: MANUTENCAO_BACKUP_HORAS inválido: '-1' ("))
        << r.erros.toStdString();
    EXPECT_TRUE(r.erros.endsWith(Erro_Geral)) << r.erros.toStdString();
}

// Backup scripts that could not be written are an earlier version's: the run went through and its
// version was recorded, but a script must not read it as a plain success.
TEST_F(Terminal, BackupScriptsThatCannotBeWrittenExit1AfterMessages239And261) {
    ASSERT_TRUE(QDir(Pasta_Diario()).mkdir(QStringLiteral("Parametros")));
    const Resultado r = Executa(QStringLiteral("versao"));
    EXPECT_EQ(r.codigo, 1) << r.erros.toStdString();
    const QString tudo = r.saida + r.erros;
    const qsizetype aviso = tudo.indexOf(QStringLiteral("Não foi possivel localizar, alterar ou "
                                                        "criar este arquivo de Backup/Restore!"));
    EXPECT_GE(aviso, 0) << tudo.toStdString();
    EXPECT_GT(tudo.indexOf(QStringLiteral("Operação realizada com sucesso!")), aviso)
        << tudo.toStdString();
    EXPECT_EQ(Criptografa("D", db.schema.scalar("select VER_DAD from CFG"), Chave), "16");
    EXPECT_EQ(Ultimo_Diario().last().mid(0, 2),
              (QStringList{"FIM", "sucesso, sem os scripts de backup"}));
}

namespace {

// Two romaneios of negative stock: the first's balance is its entry less a write-off of stock
// only, which a second pass over it recomputes from the entry's average weight.
const QString Romaneios_Negativos = QStringLiteral(
    ";insert into ROM (FIL_COD, NUM, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) "
    "values (1, 6001, -5, -50, -55, 50, 500, 550);"
    "insert into ROM_BXA (ROM_NUM, SEQ, QDE, PSO_LIQ, PSO_BRU) values (6001, 1, 10, 0, 0);"
    "insert into ROM (FIL_COD, NUM, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, ENT_PSO_LIQ, ENT_PSO_BRU) "
    "values (1, 6002, -2, -1, -1, 1, 1, 1)");

// Where a run of the shipped step is killed: the row another session holds, so that the run
// waits on the statement that names trecho; or, with no row, once the run has ended, its end
// taken from the journal as a kill just before it would leave it.
struct Ponto_De_Morte {
    const char* nome;
    const char* bloqueio;
    const char* trecho;
};

void PrintTo(const Ponto_De_Morte& ponto, std::ostream* os) {
    *os << ponto.nome;
}

class Interrupcao : public Terminal, public ::testing::WithParamInterface<Ponto_De_Morte> {
protected:
    // Waits until the run's journal shows a statement that names trecho sent and not yet ended.
    bool Espera_Em_Curso(const QString& trecho) const {
        const QDeadlineTimer prazo(20000);
        while (!prazo.hasExpired()) {
            const auto sql = Sql(Ultimo_Diario());
            if (!sql.isEmpty() && sql.last().size() == 5 && sql.last().value(4).contains(trecho))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    void Espera_Trava_Livre() {
        const QDeadlineTimer prazo(20000);
        while (db.schema.scalar(Chave_Trava()) != "0" && !prazo.hasExpired())
            QThread::msleep(50);
    }

    // A run of the shipped step waiting, in its balance loop, for romaneio 6002, which another
    // session holds; nothing when it never got there.
    std::unique_ptr<QProcess> Executa_Ate_O_Saldo_De_6002() {
        db.load(Dados_Corrigiveis + Romaneios_Negativos);
        Bloqueia(QStringLiteral("select * from ROM where NUM = 6002 for update"));
        auto execucao = Inicia(Programa_Ensaio, {"--executar"}, QStringLiteral("dados"));
        if (!Espera_Em_Curso(QStringLiteral("'6002'")))
            return nullptr;
        return execucao;
    }

    // The last journal as a run killed after its last statement, before its outcome was written,
    // would leave it.
    void Tira_O_Resultado() {
        QFile file(Diarios().last());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray texto = file.readAll();
        file.close();
        const qsizetype resultado = texto.indexOf("\tRESULTADO\t");
        ASSERT_GT(resultado, 0);
        texto.truncate(texto.lastIndexOf('\n', resultado) + 1);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(texto);
    }
};

TEST_P(Interrupcao, NextStartRefusesNamingTheStepAndTheStatementUntilTheRestoreIsSaid) {
    const Ponto_De_Morte& ponto = GetParam();
    db.load(Dados_Corrigiveis + Romaneios_Negativos);
    if (*ponto.bloqueio) {
        Bloqueia(QString::fromLatin1(ponto.bloqueio));
        auto morta = Inicia(Programa_Ensaio, {"--executar"}, QStringLiteral("dados"));
        ASSERT_TRUE(Espera_Em_Curso(QString::fromLatin1(ponto.trecho)));
        morta->kill();
        morta->waitForFinished();
        Solta_Tabela();
        Espera_Trava_Livre();
    } else {
        ASSERT_EQ(Executa(QStringLiteral("dados")).codigo, 0);
        Tira_O_Resultado();
    }
    const auto interrompida = Sql(Ultimo_Diario()).last();

    const Resultado recusada = Executa(QStringLiteral("dados"));
    EXPECT_EQ(recusada.codigo, 2);
    for (const QString& trecho :
         {QStringLiteral("A última atualização desta base de dados foi interrompida."),
          QStringLiteral("Etapa: 09, passo 50\n"),
          QStringLiteral("Última instrução enviada: ") +
              interrompida.value(4).simplified().left(40),
          QStringLiteral("deve ser restaurada do backup"), QStringLiteral("--base-restaurada")})
        EXPECT_TRUE(recusada.erros.contains(trecho)) << trecho.toStdString() << "\n"
                                                     << recusada.erros.toStdString();
    EXPECT_TRUE(Linhas_Por_Instrucao(Ultimo_Diario()).isEmpty()); // nothing of the steps ran

    const Resultado depois = Executa(QStringLiteral("dados"), {"--base-restaurada"});
    EXPECT_EQ(depois.codigo, 0) << depois.erros.toStdString();
    EXPECT_EQ(Ultimo_Diario().last().mid(0, 2), (QStringList{"FIM", "sucesso"}));
    EXPECT_TRUE(Nota(Ultimo_Diario(), QStringLiteral("AVISO"), {})
                    .value(1)
                    .startsWith("a base de dados foi restaurada depois da atualização de "));
}

INSTANTIATE_TEST_SUITE_P(
    Etapa09, Interrupcao,
    ::testing::Values(Ponto_De_Morte{"antes_da_primeira",
                                     "select * from PDT where COD = 101 for update",
                                     "update PDT set PSO_COD=null"},
                      Ponto_De_Morte{"entre_as_correcoes",
                                     "select * from ROM where NUM = 5003 for update",
                                     "update ROM set PSO_LIQ=0, PSO_BRU=0 where QDE = 0"},
                      Ponto_De_Morte{"no_laco_do_saldo",
                                     "select * from ROM where NUM = 6002 for update", "'6002'"},
                      Ponto_De_Morte{"depois_da_ultima", "", ""}),
    [](const auto& info) { return std::string(info.param.nome); });

// The reason the check exists: a killed run repeated over the half-updated data, without the
// restore, leaves other weights than one run would.
TEST_F(Interrupcao, KilledRunRepeatedWithoutTheRestoreLeavesOtherWeightsThanOneRun) {
    const auto pesos = [this] {
        return db.schema.scalar(QStringLiteral(
            "select QDE || ' / ' || PSO_LIQ || ' / ' || PSO_BRU from ROM where NUM = 6001"));
    };
    auto morta = Executa_Ate_O_Saldo_De_6002();
    ASSERT_TRUE(morta);
    morta->kill();
    morta->waitForFinished();
    Solta_Tabela();
    Espera_Trava_Livre();
    ASSERT_EQ(Executa(QStringLiteral("dados"), {"--base-restaurada"}).codigo, 0);
    const QString repetida = pesos();

    // The restore, then one run.
    db.schema.exec(QStringLiteral("delete from PDT_PED_ITE_BXA;delete from ROM_BXA;delete from "
                                  "ROM;delete from ETQ;delete from PDT"));
    db.load(Dados_Corrigiveis + Romaneios_Negativos);
    ASSERT_EQ(Executa(QStringLiteral("dados"), {"--repetir"}).codigo, 0);
    EXPECT_EQ(pesos(), "40.000 / 500.000 / 550.000");
    EXPECT_EQ(repetida, "40.000 / 400.000 / 440.000");
}

// Ctrl-C while a statement waits for another session's lock: the statement is cancelled on the
// server, so it never runs, and the run ends with its journal saying where it stopped.
TEST_F(Interrupcao, CtrlCCancelsTheStatementUnderWayWhichNeverRuns) {
    auto parada = Executa_Ate_O_Saldo_De_6002();
    ASSERT_TRUE(parada);
    ASSERT_EQ(::kill(static_cast<pid_t>(parada->processId()), SIGINT), 0);
    const Resultado r = Termina(*parada);
    EXPECT_EQ(r.codigo, 1);
    const QString linha = QStringLiteral(
        "manutencao: atualização interrompida por Ctrl-C (SIGINT) na etapa 09, passo 50, na "
        "instrução: update ROM set QDE = '1.000'");
    EXPECT_TRUE(r.erros.contains(linha)) << r.erros.toStdString();
    EXPECT_TRUE(r.erros.endsWith(QStringLiteral(
        "; a base de dados deve ser restaurada do backup antes de uma nova atualização\n")))
        << r.erros.toStdString();
    const auto fim = Ultimo_Diario().last();
    EXPECT_EQ(fim.mid(0, 2), (QStringList{"FIM", "interrompida"}));
    EXPECT_TRUE(fim.value(2).startsWith(linha.mid(12))) << fim.join(u'|').toStdString();

    Solta_Tabela();
    Espera_Trava_Livre();
    EXPECT_EQ(db.schema.scalar(QStringLiteral("select QDE from ROM where NUM = 6002")), "-2");
    // And the next start asks for the restore.
    EXPECT_EQ(Executa(QStringLiteral("dados")).codigo, 2);
}

// A run killed outright while its statement waits: the server notices its client gone and ends
// the statement while the other session still holds the row, so it never commits.
TEST_F(Interrupcao, KilledRunsStatementIsEndedByTheServerAndNeverCommits) {
    auto morta = Executa_Ate_O_Saldo_De_6002();
    ASSERT_TRUE(morta);
    morta->kill();
    morta->waitForFinished();
    Espera_Trava_Livre(); // the killed run's session has ended
    EXPECT_EQ(db.schema.scalar(Chave_Trava()), "0");
    Solta_Tabela();
    EXPECT_EQ(db.schema.scalar(QStringLiteral("select QDE from ROM where NUM = 6002")), "-2");
}

// With no version kept by the build, a run that went to the end runs again only when asked; a
// dry run tells and goes on.
TEST_F(Terminal, CompleteRunOfABuildWithoutVersionsRunsAgainOnlyWhenAsked) {
    db.load(Dados_Corrigiveis);
    ASSERT_EQ(Executa(QStringLiteral("dados")).codigo, 0);

    const Resultado recusada = Executa(QStringLiteral("dados"));
    EXPECT_EQ(recusada.codigo, 2);
    EXPECT_TRUE(recusada.erros.contains(
        QStringLiteral("Esta atualização já foi executada até o fim nesta base de dados em %1")
            .arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")))))
        << recusada.erros.toStdString();
    EXPECT_TRUE(recusada.erros.contains(QStringLiteral("Para executá-la de novo: --repetir")));
    EXPECT_TRUE(Linhas_Por_Instrucao(Ultimo_Diario()).isEmpty());

    const Resultado simulada = Simula(QStringLiteral("dados"));
    EXPECT_EQ(simulada.codigo, 0) << simulada.erros.toStdString();
    EXPECT_TRUE(simulada.erros.startsWith(QStringLiteral(
        "manutencao: aviso: Esta atualização já foi executada até o fim nesta base de dados em")))
        << simulada.erros.toStdString();

    const Resultado repetida = Executa(QStringLiteral("dados"), {"--repetir"});
    EXPECT_EQ(repetida.codigo, 0) << repetida.erros.toStdString();
    EXPECT_FALSE(Linhas_Por_Instrucao(Ultimo_Diario()).isEmpty());
}

} // namespace
