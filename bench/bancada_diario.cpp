// Peak memory of a long run with its journal on disk, in memory, or without one.
//   bancada_diario arquivo|memoria|nenhum ROMANEIOS
// A step walks the romaneios of a generated table the way the report steps do: per romaneio one
// select and one update, through the data module's queries, in the real step frame. Prints the
// statements sent, the seconds taken and the peak resident memory in KiB.
#include "base/Data_Module.h"
#include "bench/BenchView.h"
#include "platform/db/JournalFile.h"
#include "update/Atualizacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Step 22's pattern: the romaneios spread over the 100 passes, each read and then written.
class Execucao_Longa : public Atualizacao {
public:
    Execucao_Longa(UpdateView& tela, Tdm& dados, const Plano_Atualizacao& plano, int romaneios)
        : Atualizacao(tela, dados, plano), romaneios_(romaneios) {}

protected:
    void Etapa(int numero) override {
        if (numero != 22)
            return Atualizacao::Etapa(numero);
        Quadro_Etapa(22, [this](int passo) {
            const int por_passo = romaneios_ / 100;
            for (int num = (passo - 1) * por_passo + 1; num <= passo * por_passo; ++num) {
                auto& funcao = dados.fdqry_Funcao;
                funcao.SQL().Clear();
                funcao.SQL().Add(
                    QStringLiteral("select QDE from ROM_BANCADA where NUM = %1").arg(num));
                funcao.Open();
                auto& atualiza = dados.fdqry_Atualiza;
                atualiza.SQL().Clear();
                atualiza.SQL().Add(QStringLiteral("update ROM_BANCADA set QDE = %1 where NUM = %2")
                                       .arg(funcao.FieldByName(QStringLiteral("QDE")).AsString())
                                       .arg(num));
                atualiza.ExecSQL();
            }
        });
    }

private:
    int romaneios_;
};

void executa(Tdm& dados, const QString& instrucao) {
    dados.fdqry_Atualiza.SQL().Clear();
    dados.fdqry_Atualiza.SQL().Add(instrucao);
    dados.fdqry_Atualiza.ExecSQL();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QString modo = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int romaneios = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 100000;
    if ((modo != "arquivo" && modo != "memoria" && modo != "nenhum") || romaneios < 100) {
        std::fprintf(stderr, "uso: bancada_diario arquivo|memoria|nenhum ROMANEIOS\n");
        return 2;
    }
    Tdm dados;
    dados.FDConnection.Params() =
        platform::db::ParseParams(qEnvironmentVariable("MANUTENCAO_CONEXAO"));
    executa(dados, QStringLiteral("drop table if exists ROM_BANCADA"));
    executa(dados, QStringLiteral("create table ROM_BANCADA (NUM numeric(8) primary key, QDE "
                                  "numeric(12,3))"));
    executa(dados, QStringLiteral("insert into ROM_BANCADA select n, n * 1.5 from "
                                  "generate_series(1, %1) n")
                       .arg(romaneios));

    platform::db::StatementJournal memoria;
    QString problema;
    const auto arquivo =
        modo == "arquivo"
            ? platform::db::JournalFile::Create(QDir::tempPath(), "bancada_diario", problema)
            : nullptr;
    if (modo == "arquivo" && !arquivo) {
        std::fprintf(stderr, "%s\n", qPrintable(problema));
        return 1;
    }
    if (arquivo)
        dados.FDConnection.SetJournal(arquivo.get());
    else if (modo == "memoria")
        dados.FDConnection.SetJournal(&memoria);

    BenchView tela;
    Plano_Atualizacao plano;
    plano.Liga(22);
    Execucao_Longa execucao(tela, dados, plano, romaneios);
    QElapsedTimer relogio;
    relogio.start();
    execucao.Executa();
    const double segundos = relogio.elapsed() / 1000.0;

    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    std::printf("%s instrucoes=%d segundos=%.1f pico_kib=%ld%s%s\n", qPrintable(modo),
                2 * (romaneios / 100) * 100, segundos, uso.ru_maxrss, arquivo ? " diario=" : "",
                arquivo ? qPrintable(arquivo->fileName()) : "");
    return execucao.Erro ? 1 : 0;
}
