// How long the start-up takes to find the last run on a database in a journal folder of many
// runs of other databases, against listing that folder alone, in the same run.
//   bancada_diarios [FILES]   (default 5000)

#include "app/Execucao_Anterior.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// A journal of a complete run: its start, some statements of the steps, its end.
QByteArray Diario(const QByteArray& conexao) {
    QByteArray texto = "2026-12-10 08:00:00.000\tINICIO\tprograma\tmanutencao 1.0\n"
                       "2026-12-10 08:00:00.100\tINICIO\tconexao\t" +
                       conexao + "\n2026-12-10 08:00:00.300\tINICIO\tmodo\tterminal\n";
    for (int i = 0; i < 40; ++i)
        texto += "2026-12-10 08:00:01.000\tSQL\t09\t50\tfdqry_Atualiza\tupdate ROM set QDE = '1' "
                 "where NUM = " +
                 QByteArray::number(i) + "\t1\t900\t\n";
    return texto + "2026-12-10 08:00:03.000\tFIM\tsucesso\tOperação realizada!\n";
}

template <typename F> qint64 Melhor_De_5(F f) {
    qint64 melhor = -1;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        f();
        const qint64 ns = relogio.nsecsElapsed();
        melhor = melhor < 0 ? ns : std::min(melhor, ns);
    }
    return melhor;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int arquivos = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5000;
    QTemporaryDir pasta;
    const QByteArray esta = "DriverID=Ora;Database=XE;User_Name=VINDARA";
    // The run of this database is the oldest: every other file is looked at first.
    for (int i = 0; i <= arquivos; ++i) {
        QFile file(QDir(pasta.path())
                       .filePath(QStringLiteral("manutencao_2026%1_080000.log")
                                     .arg(100000 + i, 6, 10, QLatin1Char('0'))));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(Diario(
            i == 0 ? esta : "DriverID=Ora;Database=XE;User_Name=OUTRA" + QByteArray::number(i)));
    }
    bool achou = false;
    const qint64 leitura = Melhor_De_5([&] {
        achou = Le_Ultima_Execucao({pasta.path()}, QString::fromLatin1(esta)).ultima.has_value();
    });
    qsizetype listados = 0;
    const qint64 lista = Melhor_De_5([&] {
        listados =
            QDir(pasta.path()).entryList({QStringLiteral("manutencao_*.log")}, QDir::Files).size();
    });
    QTextStream(stdout) << arquivos + 1 << " diários (" << listados
                        << " listados, achou: " << (achou ? "sim" : "não") << "): leitura "
                        << leitura / 1000000.0 << " ms, só a listagem " << lista / 1000000.0
                        << " ms, razão " << double(leitura) / double(lista) << '\n';
    return achou ? 0 : 1;
}
