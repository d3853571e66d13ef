// The program run from the terminal as a process: its exit status, what it prints, its journal
// on disk and the lock that lets one run at a time work on a schema.
#include "platform/dialogs/Dialogs.h"
#include "shared/Criptografa.h"
#include "tests/support/ErpFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString Programa = QStringLiteral(MANUTENCAO_PROGRAMA);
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
        for (const QString& variavel : variaveis)
            ambiente.insert(variavel.section(u'=', 0, 0), variavel.section(u'=', 1));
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

    Resultado Executa(const QString& plano = QStringLiteral("estrutura")) {
        return Termina(*Inicia(Programa_Ensaio, {QStringLiteral("--executar")}, plano));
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

    QTemporaryDir pasta;
    QStringList variaveis; // NAME=value, set for the processes started
    ErpDatabase db;
    QStringList conexao = db.schema.params() << QStringLiteral("Password=segredo");
};

} // namespace

TEST_F(Terminal, OptionsOtherThanExecutarAndHelpGetTheUsageAndExit2) {
    struct Caso {
        QStringList argumentos;
        int codigo;
        bool na_saida;
    };
    for (const Caso& caso :
         {Caso{{"--help"}, 0, true}, Caso{{"--ajuda"}, 2, false}, Caso{{"-executar"}, 2, false},
          Caso{{"--executar", "--help"}, 2, false}, Caso{{"executar"}, 2, false}}) {
        SCOPED_TRACE(caso.argumentos.join(u' ').toStdString());
        const Resultado r = Termina(*Inicia(Programa, caso.argumentos));
        EXPECT_EQ(r.codigo, caso.codigo);
        EXPECT_TRUE((caso.na_saida ? r.saida : r.erros).startsWith("Uso: manutencao"));
        EXPECT_TRUE((caso.na_saida ? r.erros : r.saida).isEmpty());
    }
    EXPECT_TRUE(Diarios().isEmpty()); // nothing ran
}

TEST_F(Terminal, RunPrintsEachStepAndJournalsEveryStatementInOrder) {
    const Resultado r = Executa();
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
    EXPECT_EQ(r.saida, QStringLiteral("Empresa: POMAR_COXILHA_FRIA\nVersão atual: 15\n"
                                      "Versão futura: 0\n05 - CRIA TABELA: 100 passos\n"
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
    ASSERT_EQ(enviadas.size(), 7);
    EXPECT_EQ(enviadas[0],
              (QStringList{"-", "-", "fdqry_Funcao", "select NME, SGL from FIL where COD = 1"}));
    EXPECT_EQ(enviadas[1],
              (QStringList{"-", "-", "fdqry_Funcao", "select VER_DAD as VER_DAD_ATU from CFG"}));
    EXPECT_TRUE(enviadas[2][3].contains(
        QString("'manutencao %1@")
            .arg(Nota(diario, "INICIO", "maquina").value(2).section(' ', -1))));
    EXPECT_TRUE(enviadas[3][3].startsWith("select pg_try_advisory_lock("));
    EXPECT_EQ(
        enviadas.mid(4),
        (QVector<QStringList>{{"05", "1", "fdqry_Funcao",
                               "select TABLE_NAME from USER_TABLES where TABLE_NAME = 'ENSAIO'"},
                              {"05", "1", "fdqry_Funcao",
                               "create table ENSAIO (COD NUMBER(6) not null, NME VARCHAR2(40))"},
                              {"05", "1", "fdqry_Funcao",
                               "alter table ENSAIO add constraint ENSAIO_PK  primary key (COD)"}}));
    for (const auto& linha : Sql(diario)) {
        ASSERT_EQ(linha.size(), 8) << linha.join(u'|').toStdString();
        EXPECT_TRUE(linha[6].toInt() >= 0 && !linha[6].isEmpty());
        EXPECT_EQ(linha[7], QString()); // no error
    }
    EXPECT_EQ(Sql(diario)[0][5], "1"); // rows fetched
    EXPECT_EQ(Sql(diario)[4][5], "0");
    EXPECT_EQ(diario.last(),
              (QStringList{"FIM", "sucesso", "Operação realizada com sucesso!\r\n"}));

    // Run again: the table is replaced, in a journal of its own.
    EXPECT_EQ(Executa().codigo, 0);
    ASSERT_EQ(Diarios().size(), 2);
    EXPECT_TRUE(Sql(Ultimo_Diario()).at(5).value(4).startsWith("drop table ENSAIO purge"));
}

TEST_F(Terminal, FailedStepExits1WithMessage265OnStandardErrorAndJournalsTheError) {
    const Resultado r = Executa(QStringLiteral("falha"));
    EXPECT_EQ(r.codigo, 1);
    EXPECT_TRUE(r.saida.endsWith("05 - CRIA TABELA: 50 passos\n")) << r.saida.toStdString();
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
    EXPECT_EQ(Executa().codigo, 0); // the lock went with the run that held it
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
    const Resultado r = Executa();
    EXPECT_EQ(r.codigo, 0) << r.erros.toStdString();
}

TEST_F(Terminal, MissingJournalFolderFallsBackToTheTemporaryFolderSaidOnce) {
    ASSERT_TRUE(QDir(Pasta_Diario()).removeRecursively());
    const Resultado r = Executa();
    EXPECT_EQ(r.codigo, 0);
    const QStringList reserva =
        QDir(pasta.filePath(QStringLiteral("tmp"))).entryList({"manutencao_*.log"}, QDir::Files);
    ASSERT_EQ(reserva.size(), 1);
    EXPECT_EQ(r.erros, QStringLiteral("manutencao: diário de execução fora de %1/ (the folder %1/ "
                                      "does not exist); diário em %2\n")
                           .arg(Pasta_Diario(), pasta.filePath("tmp/" + reserva[0])));
    const auto diario = Le_Diario(pasta.filePath("tmp/" + reserva[0]));
    EXPECT_EQ(diario.first().value(0), "AVISO");
    EXPECT_EQ(diario.last().mid(0, 2), (QStringList{"FIM", "sucesso"}));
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
    const Resultado depois = Executa();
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
    EXPECT_EQ(Sql(diario).first().value(4), "select NME, SGL from FIL where COD = 1");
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
