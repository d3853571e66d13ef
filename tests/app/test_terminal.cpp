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
        EXPECT_TRUE(linha[6].toInt() >= 0 && !linha[6].isEmpty());
        EXPECT_EQ(linha[7], QString()); // no error
    }
    EXPECT_EQ(Sql(diario)[2][5], "1"); // rows fetched
    EXPECT_EQ(Sql(diario)[6][5], "0");
    EXPECT_EQ(diario.last(),
              (QStringList{"FIM", "sucesso", "Operação realizada com sucesso!\r\n"}));

    // Run again: the table is replaced, in a journal of its own.
    EXPECT_EQ(Executa().codigo, 0);
    ASSERT_EQ(Diarios().size(), 2);
    EXPECT_TRUE(Sql(Ultimo_Diario()).at(7).value(4).startsWith("drop table ENSAIO purge"));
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
