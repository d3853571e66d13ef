/*
 * Drives Tela_Texto, the terminal view of an update run, with its output and error streams writing
 * into two strings. The fixture runs a whole plan through Cria then Executa and checks exit codes
 * and text. The line tests call the view in the order a run does: ShowStep, StepStarted, gauge
 * moves, then StepEnded. The last test feeds Simulacao row counts under changing captions and
 * checks its summary.
 */
#include "app/Manutencao.h"
#include "app/Tela_Texto.h"
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "tests/support/PinnedLocale.h"
#include "update/Identidade.h"
#include "update/Simulacao.h"

#include <gtest/gtest.h>

namespace {

// A terminal view that prints into two strings.
struct Tela_Em_Texto {
    explicit Tela_Em_Texto(bool interativo = false,
                           std::function<int()> colunas = platform::os::TerminalColumns)
        : tela(saida, erros, interativo, std::move(colunas)) {}

    // Members are built in declaration order, so each stream gets a string that already exists and
    // tela gets streams that already exist. The structured bindings below also rely on this order.
    QString saida_texto;
    QString erros_texto;
    QTextStream saida{&saida_texto};
    QTextStream erros{&erros_texto};
    Tela_Texto tela;
};

class TerminalView : public ::testing::Test {
protected:
    // Clears the global start-up, update and identity state that earlier tests leave behind, then
    // sets the current data version to 15, which the expected texts print as Versão atual.
    void SetUp() override {
        Reinicia_Estado_Inicio();
        Reinicia_Estado_Atualizacao();
        Reinicia_Identidade();
        Ver_Dad_Atu = 15;
    }

    // Cria must see the plan before Executa, whose return value is the exit code being compared.
    int executa() {
        tela.Cria(plano);
        return tela.Executa(dados, plano);
    }

    Tela_Em_Texto em_texto;
    QString& saida_texto = em_texto.saida_texto;
    QString& erros_texto = em_texto.erros_texto;
    Tela_Texto& tela = em_texto.tela;
    Plano_Atualizacao plano;
    Tdm dados; // Oracle's parameters: no database is reached here
};

} // namespace

// Steps print in the order they are switched on, 13 before 17, each with 100 passes.
TEST_F(TerminalView, RunWithoutErrorsPrintsTheVersionsAndMessage261) {
    plano.Liga(13).Liga(17);
    EXPECT_EQ(executa(), Saida_Sucesso);
    // The build records no version: the target is not shown as one.
    EXPECT_TRUE(saida_texto.endsWith(QStringLiteral("Versão atual: 15\nVersão futura: não gravada "
                                                    "por esta atualização\n"
                                                    "13 - EXCLUI REGISTRO: 100 passos\n"
                                                    "17 - INCLUI OPERAÇÕES: 100 passos\n"
                                                    "Operação realizada com sucesso!\n")))
        << saida_texto.toStdString();
    EXPECT_EQ(erros_texto, QString());
}

// A current version of 15 with a future one of 20 skips 16, so the refusal names 15 + 1. It comes
// before any step, so nothing reaches the output stream and no execution object exists.
TEST_F(TerminalView, OutOfSequenceSchemaIsRefusedBeforeAnyStep) {
    plano.Liga(13);
    plano.valida_atualiza_versao = true;
    plano.versao_futura = 20;
    EXPECT_EQ(executa(), Saida_Partida_Recusada);
    EXPECT_EQ(saida_texto, QString());
    EXPECT_EQ(erros_texto,
              QStringLiteral("Não foi possível realizar esta operação!\n\nDESCRIÇÃO DO ERRO:\n\n"
                             "Tela de Manutenção:\n\nAtualização fora de sequencia!\n"
                             "Rode a Atualização 16\n"));
    EXPECT_EQ(tela.Execucao(), nullptr);
}

// 16 is in sequence, so the run starts, but recording the version needs the database. The Ora
// driver's failure makes it a failed run with no success message.
TEST_F(TerminalView, NewVersionThatCannotBeRecordedIsAFailedRun) {
    plano.valida_atualiza_versao = true;
    plano.versao_futura = 16;
    EXPECT_EQ(executa(), Saida_Execucao_Falhou);
    EXPECT_TRUE(saida_texto.contains(QStringLiteral("Versão atual: 15\nVersão futura: 16\n")))
        << saida_texto.toStdString();
    EXPECT_FALSE(saida_texto.contains(QStringLiteral("Operação realizada com sucesso!")));
    EXPECT_TRUE(erros_texto.startsWith("O driver QOCI de DriverID=Ora não está disponível"))
        << erros_texto.toStdString();
}

TEST(TerminalViewLines, OnePassIsSingularAndEachStepIsPrintedWhenItEnds) {
    Tela_Em_Texto em_texto;
    // The binding follows declaration order, so these names must follow the struct's member order.
    auto& [saida_texto, erros_texto, saida, erros, tela] = em_texto;
    tela.ShowStep(QStringLiteral("20 - INCLUI TELA"));
    tela.StepStarted();
    tela.StepEnded(1, StepOutcome::Done);
    tela.ShowStep(QStringLiteral("22 - DIFERENCA ESTOQUE ROMANEIO"));
    tela.StepStarted();
    tela.StepEnded(3, StepOutcome::Done);
    // Called directly, message 261 goes to the error stream, while the step lines go to the output
    // stream.
    tela.ShowMessage(261, {});
    EXPECT_EQ(saida_texto, QStringLiteral("20 - INCLUI TELA: 1 passo\n"
                                          "22 - DIFERENCA ESTOQUE ROMANEIO: 3 passos\n"));
    EXPECT_EQ(erros_texto, QStringLiteral("Operação realizada com sucesso!\n"));
}

TEST(TerminalViewLines, OnATerminalTheProgressLineIsRewrittenInPlaceAndCleared) {
    for (const bool interativo : {false, true}) {
        SCOPED_TRACE(interativo ? "terminal" : "file");
        // A width of 0 sets no limit, so the progress line is printed whole.
        Tela_Em_Texto em_texto{interativo, [] { return 0; }};
        auto& [saida_texto, erros_texto, saida, erros, tela] = em_texto;
        tela.ShowStep(QStringLiteral("09 - PREENCHE CAMPO"));
        tela.StepStarted();
        tela.Partial().SetMaxValue(100);
        for (int passo = 1; passo <= 100; ++passo) {
            tela.Partial().AddProgress(1);
            tela.ProcessMessages();
        }
        tela.StepEnded(100, StepOutcome::Done);
        const QString linha_final = QStringLiteral("09 - PREENCHE CAMPO: 100 passos\n");
        if (!interativo) {
            EXPECT_EQ(saida_texto, linha_final);
            continue;
        }
        // The first pass shows at once; later ones no more than a few times a second.
        const QString primeira = QStringLiteral("\r09 - PREENCHE CAMPO: 1 de 100");
        EXPECT_TRUE(saida_texto.startsWith(primeira)) << saida_texto.toStdString();
        // With 100 passes the line is redrawn at most ten times rather than once per pass.
        EXPECT_LE(saida_texto.count(u'\r'), 10);
        // Clearing writes a carriage return, then one blank for each character of the last drawn
        // line (primeira without its leading carriage return), then another carriage return, then
        // the final line.
        EXPECT_TRUE(
            saida_texto.endsWith(u'\r' + QString(primeira.size() - 1, u' ') + u'\r' + linha_final))
            << saida_texto.toStdString();
    }
}

// Every count the terminal prints follows the locale's grouping, as a Brazilian administrator
// reads it on the installation's server.
TEST(TerminalViewLines, CountsAreGroupedByTheLocale) {
    struct Case {
        const char* locale;
        QString passos, falha;
    };
    // pt_BR groups thousands with a dot and C with a comma, so 5007 prints as 5.007 or 5,007.
    const Case cases[] = {
        {"pt_BR", "20 - INCLUI TELA: 5.007 passos\n", "20 - INCLUI TELA: falhou no passo 1.234\n"},
        {"C", "20 - INCLUI TELA: 5,007 passos\n", "20 - INCLUI TELA: falhou no passo 1,234\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        PinnedLocale locale(c.locale);
        Tela_Em_Texto em_texto;
        auto& [saida_texto, erros_texto, saida, erros, tela] = em_texto;
        tela.ShowStep(QStringLiteral("20 - INCLUI TELA"));
        tela.StepStarted();
        tela.StepEnded(5007, StepOutcome::Done);
        // A second start under the same caption that ends Failed prints "falhou no passo" with the
        // count in place of the number of passes.
        tela.StepStarted();
        tela.StepEnded(1234, StepOutcome::Failed);
        EXPECT_EQ(saida_texto, c.passos + c.falha);
    }
}

// On a narrow terminal the progress line stays short of its width, so that it never wraps and
// leaves stale copies above it; the caption gives way to the count.
TEST(TerminalViewLines, TheProgressLineFitsANarrowTerminal) {
    PinnedLocale locale("pt_BR");
    const QString inteira = QStringLiteral("22 - DIFERENCA ESTOQUE ROMANEIO: 1 de 123.456");
    // Each line stays one column short of the width. With inteira.size() columns, which is 45, the
    // line may take 44, so the caption loses its last letter. At 12 columns the caption is gone
    // and the count itself is cut to 11 characters.
    const std::pair<int, QString> cases[] = {
        {0, inteira},
        {200, inteira},
        {inteira.size() + 1, inteira},
        {inteira.size(), QStringLiteral("22 - DIFERENCA ESTOQUE ROMANEI: 1 de 123.456")},
        {30, QStringLiteral("22 - DIFERENCA: 1 de 123.456")},
        {12, QStringLiteral("1 de 123.45")},
    };
    for (const auto& [colunas, esperada] : cases) {
        SCOPED_TRACE(colunas);
        Tela_Em_Texto em_texto{true, [colunas] { return colunas; }};
        auto& [saida_texto, erros_texto, saida, erros, tela] = em_texto;
        tela.ShowStep(QStringLiteral("22 - DIFERENCA ESTOQUE ROMANEIO"));
        tela.StepStarted();
        tela.Partial().SetMaxValue(123456);
        tela.Partial().AddProgress(1);
        tela.ProcessMessages();
        const QString linha = saida_texto.section(u'\r', 1, 1);
        EXPECT_EQ(linha, esperada);
        tela.StepEnded(1, StepOutcome::Done);
        // Cleared with as many blanks as it took.
        EXPECT_TRUE(
            saida_texto.startsWith(u'\r' + linha + u'\r' + QString(linha.size(), u' ') + u'\r'))
            << saida_texto.toStdString();
    }
}

namespace {

// An UpdateView that only keeps the step caption, so that Simulacao can read StepCaption to group
// rows by step. Both gauges are one object, and every message is answered with 1.
class Etapa_Fixa : public UpdateView {
public:
    void ShowStep(const QString& caption) override { etapa = caption; }
    QString StepCaption() const override { return etapa; }
    void ShowNotice(const QString&) override {}
    QString NoticeCaption() const override { return {}; }
    platform::ui::GaugeRange& Partial() override { return parcial; }
    platform::ui::GaugeRange& Total() override { return parcial; }
    void ProcessMessages() override {}
    void BlockInput(bool) override {}
    std::uint16_t ShowMessage(std::uint16_t, const QString&) override { return 1; }
    QString TargetVersionText() const override { return {}; }
    QString CompanyCaption() const override { return {}; }
    void ClearOptions() override {}

    QString etapa;
    platform::ui::GaugeRange parcial;
};

// Drops the per-statement lines and failures, so Resumo is the only output checked.
class Sem_Relato : public Relato_Simulacao {
public:
    void Linha(const QString&) override {}
    void Instrucao_Falhou(const QString&) override {}
};

} // namespace

// A step that deletes rows and inserts them again touches each twice: the summary keeps each
// table's total, split by kind of change, under a heading that says what it counts.
TEST(DryRunSummary, EachTablesTotalIsSplitByKindOfChange) {
    PinnedLocale locale("pt_BR");
    Tdm dados;
    Etapa_Fixa tela;
    Sem_Relato relato;
    Simulacao simulacao(dados, tela, relato, false);
    tela.etapa = QStringLiteral("20 - INCLUI TELA");
    // 1492 deleted plus 1000 and 492 inserted gives USU_ACE 2984 rows, split into 1492 deleted and
    // 1492 inserted.
    simulacao.RowsChanged(QStringLiteral("delete from USU_ACE where TEL_NUM = '1'"), 1492);
    simulacao.RowsChanged(QStringLiteral("insert into USU_ACE (TEL_NUM) select ..."), 1000);
    simulacao.RowsChanged(QStringLiteral("insert into USU_ACE (TEL_NUM) select ..."), 492);
    simulacao.RowsChanged(QStringLiteral("update TEL set NME = 'x'"), 1);
    // A statement that touched no row adds nothing: TEL's total stays 1, with no deleted part.
    simulacao.RowsChanged(QStringLiteral("delete from TEL where NUM = '9'"), 0);
    tela.etapa = QStringLiteral("09 - PREENCHE CAMPO");
    // A merge counts as "inserted or changed", so ROM adds 3 updated rows and 2 merged rows to
    // make 5.
    simulacao.RowsChanged(QStringLiteral("merge into ROM r using X on (1 = 1) when matched then "
                                         "update set QDE = 0"),
                          2);
    simulacao.RowsChanged(QStringLiteral("update ROM set QDE = 0"), 3);
    // A withheld statement is counted rather than listed, and appears as the summary's last line.
    simulacao.Withheld(QStringLiteral("create table X (A NUMBER)"), {});
    // Each table name is padded to 20 characters after the two-space indent, and counts are
    // grouped by the pinned pt_BR locale.
    EXPECT_EQ(simulacao.Resumo(),
              (QStringList{"Linhas que as instruções da atualização atingiriam (uma linha "
                           "excluída e incluída de novo conta duas vezes):",
                           "20 - INCLUI TELA",
                           "  USU_ACE             2.984 linhas (1.492 excluídas, 1.492 incluídas)",
                           "  TEL                 1 linha (1 alterada)", "09 - PREENCHE CAMPO",
                           "  ROM                 5 linhas (3 alteradas, 2 incluídas ou alteradas)",
                           "  1 instrução não simulada"}));
}
