// What steps 20 and 22 cost beyond their round trips: each step runs through the tool (queries,
// data module, view processing its events once per pass) and the very statements it sent are then
// replayed by a bare libpq loop on the same connection settings. The emulation's rewrite, which
// Oracle does not need, runs alone over the same statements, and its CPU is taken out of the
// tool's to give what every database pays. The loop runs once more spending, after each statement,
// the CPU the tool spends beyond it in user space, as a busy wait: what that much client work
// costs in wall time on this machine, whoever does it. Prints wall and client CPU (user, kernel)
// per statement, the ratios, measured in the same run, and the peak resident memory.
//   MANUTENCAO_CONEXAO=... bench_etapas ERP_SCHEMA.sql [ROUNDS]

#include "base/Data_Module.h"
#include "bench/BenchView.h"
#include "platform/db/Script.h"
#include "platform/os/System.h"
#include "update/Atualizacao.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <stdexcept>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int Filiais = 5;
constexpr int Administradores = 10;
constexpr int Romaneios = 20000;

void exec(Tdm& dados, const QString& statement) {
    dados.fdqry_Temp.SQL().Clear();
    dados.fdqry_Temp.SQL().Add(statement);
    dados.fdqry_Temp.ExecSQL();
}

void loadSchema(Tdm& dados, const QString& fixture) {
    QFile file(fixture);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + fixture.toStdString());
    for (const QString& statement : platform::db::SplitScript(QString::fromUtf8(file.readAll())))
        exec(dados, statement);
    for (int f = 1; f <= Filiais; ++f)
        exec(
            dados,
            QStringLiteral("insert into FIL (COD, NME, CTL_EST) values (%1, 'F%1', 'Sim')").arg(f));
    exec(dados, QStringLiteral("insert into FIL (COD, NME, CTL_EST) values (99, 'F99', 'Não')"));
    for (int a = 1; a <= Administradores; ++a)
        exec(dados, QStringLiteral("insert into USU (IDT, ADM, BLQ) values ('ADM%1', 'Sim', 'Não')")
                        .arg(a, 2, 10, QLatin1Char('0')));
    exec(dados,
         QStringLiteral("insert into USU (IDT, ADM, BLQ) values ('BLOQUEADO', 'Sim', 'Sim')"));
    exec(dados, QStringLiteral(
                    "insert into ROM (FIL_COD, NUM, ENT_DTA, QDE, PSO_LIQ, PSO_BRU, ENT_QDE, "
                    "ENT_PSO_LIQ, ENT_PSO_BRU) select 1, n, date '2025-01-01' + n % 365, "
                    "case when n % 10 = 0 then 55 else 60 end, 1080.25, 1152, 100, 1800.5, 1920 "
                    "from generate_series(1, %1) n")
                    .arg(Romaneios));
    exec(dados, QStringLiteral("insert into ROM_BXA (ROM_NUM, SEQ, QDE, PSO_LIQ, PSO_BRU) select "
                               "n, 1, 30, 540, 576 from generate_series(1, %1) n")
                    .arg(Romaneios));
    // As the ERP's own schema would, so that the step's sums cost what a lookup costs.
    exec(dados, QStringLiteral("create index PDT_PED_ITE_BXA_NUM on PDT_PED_ITE_BXA (NUM)"));
    exec(dados, QStringLiteral("insert into PDT_PED_ITE_BXA (FIL_COD, PED_NUM, SEQ, NUM, QDE, "
                               "PSO_LIQ, PSO_BRU) select 1, n, 1, n, 10, 180.25, 192 from "
                               "generate_series(1, %1) n")
                    .arg(Romaneios));
}

// One run of the step through the tool; answers its seconds.
double runStep(Tdm& dados, int etapa, platform::db::StatementJournal* journal) {
    Reinicia_Estado_Atualizacao();
    Plano_Atualizacao plano;
    plano.Liga(etapa);
    BenchView view;
    dados.FDConnection.SetJournal(journal);
    Atualizacao atualizacao(view, dados, plano);
    QElapsedTimer timer;
    timer.start();
    atualizacao.Executa();
    const double seconds = timer.nsecsElapsed() / 1e9;
    dados.FDConnection.SetJournal(nullptr);
    if (atualizacao.Erro)
        throw std::runtime_error("step " + std::to_string(etapa) +
                                 " failed: " + atualizacao.Num_Err.toStdString());
    return seconds;
}

// The same statements through libpq alone: each sent, each result read to its last value; then,
// when spin is given, that CPU spent in a busy wait, as a client that works longer would.
double replay(PGconn* connection, const std::vector<QByteArray>& statements,
              std::chrono::nanoseconds spin = {}) {
    QElapsedTimer timer;
    timer.start();
    std::size_t characters = 0;
    for (const QByteArray& statement : statements) {
        PGresult* result = PQexec(connection, statement.constData());
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(connection));
        for (int row = 0; row < PQntuples(result); ++row)
            for (int column = 0; column < PQnfields(result); ++column)
                characters += std::char_traits<char>::length(PQgetvalue(result, row, column));
        PQclear(result);
        if (spin.count() > 0) {
            QElapsedTimer busy;
            busy.start();
            while (busy.nsecsElapsed() < spin.count()) {
            }
        }
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (characters == 0)
        throw std::runtime_error("the replay read nothing");
    return seconds;
}

// The rewrite alone: each statement as the tool sent it, translated as the connection does.
double rewrite(const platform::db::Connection& connection, const QStringList& statements) {
    QElapsedTimer timer;
    timer.start();
    qsizetype characters = 0;
    for (const QString& statement : statements)
        characters += connection.Translate(statement).size();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (characters == 0)
        throw std::runtime_error("the rewrite made nothing");
    return seconds;
}

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The process's CPU so far, in user space and in the kernel: the kernel's part is mostly the
// sockets' sends and receives, and grows when the server has to be woken for each statement.
struct Cpu {
    double user = 0, system = 0;
};

Cpu cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
            usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
}

struct Timing {
    std::vector<double> wall, cpu, user, system;
    template <typename Run> void add(Run&& run) {
        const Cpu before = cpuSeconds();
        wall.push_back(run());
        const Cpu after = cpuSeconds();
        user.push_back(after.user - before.user);
        system.push_back(after.system - before.system);
        cpu.push_back(user.back() + system.back());
    }
};

// The median of the rounds' own ratios: each round runs both sides one after the other, so a
// change in the machine's load weighs on both alike.
double medianRatio(const std::vector<double>& numerators, const std::vector<double>& denominators) {
    std::vector<double> ratios;
    for (std::size_t round = 0; round < numerators.size(); ++round)
        ratios.push_back(numerators[round] / denominators[round]);
    return median(ratios);
}

void measure(const char* name, Tdm& dados, int etapa, PGconn* bare, int rounds) {
    Timing tool, libpq, spun, rewritten;
    // A first run without the statement journal, as the program runs: its peak memory.
    Timing warmTool, warmLibpq;
    warmTool.add([&] { return runStep(dados, etapa, nullptr); });
    const long peak = peakResidentKiB();
    platform::db::StatementJournal journal;
    runStep(dados, etapa, &journal);
    const QStringList sent = journal.statements();
    std::vector<QByteArray> statements;
    for (const QString& statement : sent)
        statements.push_back(dados.FDConnection.Translate(statement).toUtf8());
    journal.clear();
    const double n = statements.size();
    const auto perStatement = [n](double seconds) { return seconds * 1e6 / n; };
    // The loop again, spending as well the client CPU the tool spends beyond it in user space:
    // how much of the tool's wall time any client as busy would pay on this machine.
    warmLibpq.add([&] { return replay(bare, statements); });
    const auto spin = std::chrono::nanoseconds(
        std::max<qint64>(0, qint64((warmTool.user[0] - warmLibpq.user[0]) * 1e9 / n)));
    for (int round = 0; round < rounds; ++round) {
        libpq.add([&] { return replay(bare, statements); });
        tool.add([&] { return runStep(dados, etapa, nullptr); });
        spun.add([&] { return replay(bare, statements, spin); });
        rewritten.add([&] { return rewrite(dados.FDConnection, sent); });
    }
    // The tool's CPU without the rewrite, round by round.
    std::vector<double> toolCpu, toolUser;
    for (int round = 0; round < rounds; ++round) {
        toolCpu.push_back(tool.cpu[round] - rewritten.cpu[round]);
        toolUser.push_back(tool.user[round] - rewritten.cpu[round]);
    }
    const auto us = [&](const std::vector<double>& seconds) {
        return perStatement(median(seconds));
    };
    std::printf("%s: %.0f statements, median of %d rounds (a ratio: of the rounds' own)\n"
                "  per statement, us            wall   client CPU: user  kernel  total\n"
                "  tool, without the rewrite  %6.1f              %6.1f  %6.1f  %6.1f\n"
                "  the emulation's rewrite                       %6.1f\n"
                "  libpq loop                 %6.1f              %6.1f  %6.1f  %6.1f\n"
                "  libpq loop + %4.1f us busy  %6.1f              %6.1f  %6.1f  %6.1f\n"
                "  ratio to the libpq loop: tool wall %.2f, CPU %.2f (rewrite included %.2f);"
                " busy loop wall %.2f\n"
                "  peak RSS after the step %ld KiB\n",
                name, n, rounds, us(tool.wall), us(toolUser), us(tool.system), us(toolCpu),
                us(rewritten.cpu), us(libpq.wall), us(libpq.user), us(libpq.system), us(libpq.cpu),
                spin.count() / 1e3, us(spun.wall), us(spun.user), us(spun.system), us(spun.cpu),
                medianRatio(tool.wall, libpq.wall), medianRatio(toolCpu, libpq.cpu),
                medianRatio(tool.cpu, libpq.cpu), medianRatio(spun.wall, libpq.wall), peak);
}

} // namespace

int main(int argc, char* argv[]) {
    platform::os::ReadTimeZoneOnce();
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString conexao = qEnvironmentVariable("MANUTENCAO_CONEXAO");
    if (conexao.isEmpty() || argc < 2) {
        std::fprintf(stderr,
                     "usage: MANUTENCAO_CONEXAO=... bench_etapas ERP_SCHEMA.sql [ROUNDS]\n");
        return 2;
    }
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    try {
        QTemporaryDir drives;
        QDir(drives.path()).mkpath(QStringLiteral("c/OneDrive/Vindara/Atualizacao"));
        platform::os::SetDriveRoot(drives.path());

        Tdm dados;
        dados.FDConnection.Params() = platform::db::ParseParams(conexao);
        loadSchema(dados, QString::fromLocal8Bit(argv[1]));
        std::printf(
            "schema loaded: %d branches, %d administrators, %d romaneios; peak RSS %ld KiB\n",
            Filiais, Administradores, Romaneios, peakResidentKiB());

        const auto param = [&](const char* name) {
            return dados.FDConnection.Param(QString::fromLatin1(name)).toStdString();
        };
        const std::string info = "host=" + param("Server") + " port=" + param("Port") +
                                 " dbname=" + param("Database") + " user=" + param("User_Name");
        PGconn* bare = PQconnectdb(info.c_str());
        if (PQstatus(bare) != CONNECTION_OK)
            throw std::runtime_error(std::string("libpq: ") + PQerrorMessage(bare));
        const std::string settings = "set DateStyle to 'ISO, DMY'; set search_path to " +
                                     param("Schema") + ", oracle_compat";
        PQclear(PQexec(bare, settings.c_str()));

        measure("step 20 (5 branches, 10 administrators)", dados, 20, bare, rounds);
        measure("step 22 (20,000 romaneios)", dados, 22, bare, rounds);
        PQfinish(bare);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
