/*
 * Tests Le_Ultima_Execucao on journal files written into a temporary folder. Journals are lines of
 * tab-separated fields: a timestamp, a kind (INICIO, SQL, RESULTADO, FIM, ERRO) and that kind's
 * fields. Each parametrised case writes an older complete run of this database next to its own,
 * newer journal. It then checks whether the newer one is taken as the last run, how it ended, its
 * step, pass, start, plan and last instruction, and how many files are reported unreadable.
 */
#include "app/Execucao_Anterior.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The connection text of a run's INICIO conexao line. Le_Ultima_Execucao is given the same text,
// so only runs on this database count.
const QByteArray Esta_Base = "DriverID=Ora;Database=XE;User_Name=VINDARA";

// The lines every journal of a run on a database begins with.
QByteArray Inicio(const QByteArray& conexao = Esta_Base, const QByteArray& modo = "terminal") {
    // The four INICIO lines. The conexao and modo parameters let a case mark another database or a
    // simulation.
    return "2026-12-10 08:00:00.000\tINICIO\tprograma\tmanutencao 1.0\n"
           "2026-12-10 08:00:00.100\tINICIO\tconexao\t" +
           conexao +
           "\n"
           "2026-12-10 08:00:00.200\tINICIO\tplano\tetapas 09\n"
           "2026-12-10 08:00:00.300\tINICIO\tmodo\t" +
           modo + "\n";
}

// A finished statement of step 09, pass 50. The statement's line break is written escaped as \n,
// and it comes back as a real line break in the instrucao expected below.
const QByteArray Passo_09 = "2026-12-10 08:00:01.000\tSQL\t09\t50\tfdqry_Atualiza\tupdate ROM "
                            "set QDE = '1'\\nwhere NUM = 2\t1\t900\t\n";
// A statement line cut before its remaining fields and newline: the run ended while sending it.
const QByteArray Em_Curso = "2026-12-10 08:00:02.000\tSQL\t09\t50\tfdqry_Atualiza\tupdate ROM "
                            "set QDE = '2' where NUM = 3";
const QByteArray Fim_Sucesso = "2026-12-10 08:00:03.000\tFIM\tsucesso\tOperação realizada!\n";

struct Caso {
    // The case's name, printed by PrintTo and used as the test's suffix.
    const char* nome;
    QByteArray diario;
    // Whether the newer journal, rather than the older complete one, comes back as the last run.
    bool achada; // a run of this database
    // Checked only when achada holds.
    Execucao_Anterior::Fim fim;
    int ilegiveis;
};

// Lets gtest name a failing case instead of dumping the struct's bytes.
void PrintTo(const Caso& caso, std::ostream* os) {
    *os << caso.nome;
}

class Execucao_Anterior_Lida : public ::testing::TestWithParam<Caso> {};

TEST_P(Execucao_Anterior_Lida, ComoODiarioConta) {
    const Caso& caso = GetParam();
    // A fresh folder for each case, so journals from earlier cases never mix in.
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // An older complete run of the same database lies behind each case.
    for (const auto& [nome, conteudo] :
         {std::pair{"manutencao_20261201_080000.log", Inicio() + Passo_09 + Fim_Sucesso},
          std::pair{"manutencao_20261210_080000.log", caso.diario}}) {
        QFile file(QDir(pasta.path()).filePath(QString::fromLatin1(nome)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(conteudo);
    }
    const Leitura_Diarios leitura =
        Le_Ultima_Execucao({pasta.path()}, QString::fromLatin1(Esta_Base));
    ASSERT_TRUE(leitura.ultima.has_value());
    EXPECT_EQ(leitura.ilegiveis.size(), caso.ilegiveis)
        << leitura.ilegiveis.join(u'\n').toStdString();
    // The newer journal is recognised by the timestamp in its file name.
    const bool desta = leitura.ultima->arquivo.endsWith(QLatin1String("20261210_080000.log"));
    EXPECT_EQ(desta, caso.achada);
    if (!caso.achada) {
        // When the newer journal is not a run on this database, or cannot be read, the older one,
        // which ended in FIM sucesso, is reported.
        EXPECT_TRUE(leitura.ultima->Completa()); // the older one
        return;
    }
    EXPECT_EQ(leitura.ultima->fim, caso.fim);
    EXPECT_EQ(leitura.ultima->etapa, 9);
    EXPECT_EQ(leitura.ultima->passo, 50);
    // The start comes from the first INICIO line, 08:00:00.000.
    EXPECT_EQ(leitura.ultima->inicio, QDateTime(QDate(2026, 12, 10), QTime(8, 0)));
    EXPECT_EQ(leitura.ultima->plano, "etapas 09");
    // The instruction is the statement of the last SQL line: the cut one when present, otherwise
    // the finished one with its \n turned back into a line break.
    EXPECT_EQ(leitura.ultima->instrucao, caso.diario.contains(Em_Curso)
                                             ? "update ROM set QDE = '2' where NUM = 3"
                                             : "update ROM set QDE = '1'\nwhere NUM = 2");
}

using Fim = Execucao_Anterior::Fim;

// Grouped as: ended runs, runs killed while the outcome dialog was open, journals that are not
// runs here, and unreadable files. Unreadable ones count in ilegiveis and fall back to the older
// run.
INSTANTIATE_TEST_SUITE_P(
    Casos, Execucao_Anterior_Lida,
    ::testing::Values(
        Caso{"morta_na_instrucao", Inicio() + Passo_09 + Em_Curso, true, Fim::Interrompida, 0},
        Caso{"morta_entre_instrucoes", Inicio() + Passo_09, true, Fim::Interrompida, 0},
        Caso{"falhou", Inicio() + Passo_09 + "2026-12-10 08:00:03.000\tFIM\tfalha\ti = x\n", true,
             Fim::Falhou, 0},
        Caso{"parada", Inicio() + Passo_09 + "2026-12-10 08:00:03.000\tFIM\tinterrompida\t\n", true,
             Fim::Interrompida, 0},
        Caso{"completa", Inicio() + Passo_09 + Fim_Sucesso, true, Fim::Completa, 0},
        // Ended while the outcome's dialog was open.
        Caso{"morta_no_dialogo_final",
             Inicio() + Passo_09 + "2026-12-10 08:00:02.000\tRESULTADO\tsucesso\n", true,
             Fim::Completa, 0},
        Caso{"morta_no_dialogo_de_falha",
             Inicio() + Passo_09 + "2026-12-10 08:00:02.000\tRESULTADO\tfalha\n", true, Fim::Falhou,
             0},
        Caso{"completa_sem_scripts",
             Inicio() + Passo_09 +
                 "2026-12-10 08:00:03.000\tFIM\tsucesso, sem os scripts de "
                 "backup\tx\n",
             true, Fim::Completa, 0},
        // Not runs: the older one is the last.
        Caso{"simulacao", Inicio(Esta_Base, "simulação") + Passo_09, false, Fim::Completa, 0},
        Caso{"recusada", Inicio() + "2026-12-10 08:00:01.000\tFIM\trecusada\t\n", false,
             Fim::Completa, 0},
        Caso{"outra_base", Inicio("DriverID=Ora;Database=XE;User_Name=OUTRA") + Passo_09, false,
             Fim::Completa, 0},
        Caso{"sem_conexao",
             "2026-12-10 08:00:00.000\tINICIO\tprograma\tx\n"
             "2026-12-10 08:00:00.100\tERRO\tsem módulo\n",
             false, Fim::Completa, 0},
        // No journal at all: said, and skipped.
        Caso{"vazio", "", false, Fim::Completa, 1},
        Caso{"lixo", "isto não é um diário\nnem isto\n", false, Fim::Completa, 1},
        Caso{"lixo_no_meio", Inicio() + "lixo\n" + Passo_09, false, Fim::Completa, 1},
        Caso{"fora_de_utf8",
             Inicio() + "2026-12-10 08:00:01.000\tSQL\t09\t50\tq\tupdate \xe7\xe3\n", false,
             Fim::Completa, 1},
        Caso{"cortado_no_inicio", QByteArray("2026-12-10 08:0"), false, Fim::Completa, 1}),
    [](const auto& info) { return std::string(info.param.nome); });

// Neither an empty list of folders nor a folder that does not exist yields a last run.
TEST(Execucao_Anterior_Lida_Pastas, NenhumaPastaOuUmaIlegivelNaoAchamNada) {
    EXPECT_FALSE(Le_Ultima_Execucao({}, QString::fromLatin1(Esta_Base)).ultima);
    EXPECT_FALSE(
        Le_Ultima_Execucao({QStringLiteral("/nao/existe")}, QString::fromLatin1(Esta_Base)).ultima);
}

} // namespace
