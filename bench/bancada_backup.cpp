// The backup check's search of a folder holding thousands of files, against the least any search
// must do: list the folder and ask each dump for its time (readdir, a case-blind match, stat).
//   bancada_backup [DUMPS] [ROUNDS]
// DUMPS *.DMP files (5000) and as many other files in a temporary folder; prints the median of
// ROUNDS (9) searches each way and their ratio.
#include "app/Verifica_Backup.h"
#include "platform/os/System.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <vector>

namespace {

double Mediana(std::vector<double> tempos) {
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}

// The newest time of the folder's dumps, by the C library alone.
long long Busca_Minima(const QByteArray& pasta) {
    long long mais_recente = 0;
    DIR* dir = opendir(pasta.constData());
    if (!dir)
        return -1;
    while (const dirent* entrada = readdir(dir)) {
        if (fnmatch("*.dmp", entrada->d_name, FNM_CASEFOLD) != 0)
            continue;
        struct stat info {};
        if (stat((pasta + '/' + entrada->d_name).constData(), &info) == 0 && S_ISREG(info.st_mode))
            mais_recente = std::max<long long>(mais_recente, info.st_mtime);
    }
    closedir(dir);
    return mais_recente;
}

} // namespace

int main(int argc, char* argv[]) {
    const int dumps = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int rodadas = argc > 2 ? std::atoi(argv[2]) : 9;
    QTemporaryDir raiz;
    if (!raiz.isValid() || dumps <= 0 || rodadas <= 0)
        return 2;
    platform::os::SetDriveRoot(raiz.path());
    const QString local = raiz.filePath(QStringLiteral("d/Backup/Vindara"));
    QDir().mkpath(local);
    for (int i = 0; i < dumps; ++i) {
        QFile(QStringLiteral("%1/%2-NDA-%3.DMP").arg(local).arg(i).arg(i % 3 ? "1M" : "3N"))
            .open(QIODevice::WriteOnly);
        QFile(QStringLiteral("%1/%2.log").arg(local).arg(i)).open(QIODevice::WriteOnly);
    }

    std::vector<double> programa, minima;
    for (int r = 0; r < rodadas; ++r) {
        QElapsedTimer relogio;
        relogio.start();
        const Busca_Backup busca = Procura_Backup({QStringLiteral("D:\\Backup\\Vindara\\")});
        programa.push_back(relogio.nsecsElapsed() / 1e6);
        relogio.restart();
        const long long tempo = Busca_Minima(QFile::encodeName(local));
        minima.push_back(relogio.nsecsElapsed() / 1e6);
        if (!busca.mais_recente || tempo <= 0)
            return 1;
    }
    std::printf("%d dumps and %d other files, median of %d rounds\n", dumps, dumps, rodadas);
    std::printf("  the check's search        %8.2f ms\n", Mediana(programa));
    std::printf("  readdir, match and stat   %8.2f ms\n", Mediana(minima));
    std::printf("  ratio                     %8.2f\n", Mediana(programa) / Mediana(minima));
    return 0;
}
