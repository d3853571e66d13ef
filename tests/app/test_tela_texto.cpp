#include "app/Manutencao.h"
#include "app/Tela_Texto.h"
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "update/Identidade.h"

#include <gtest/gtest.h>

namespace {

class TerminalView : public ::testing::Test {
protected:
    void SetUp() override {
        Reinicia_Estado_Inicio();
        Reinicia_Estado_Atualizacao();
        Reinicia_Identidade();
        Ver_Dad_Atu = 15;
    }

    int executa() {
        tela.Cria(plano);
        return tela.Executa(dados, plano);
    }

    QString saida_texto;
    QString erros_texto;
    QTextStream saida{&saida_texto};
    QTextStream erros{&erros_texto};
    Tela_Texto tela{saida, erros};
    Plano_Atualizacao plano;
    Tdm dados; // Oracle's parameters: no database is reached here
};

} // namespace

TEST_F(TerminalView, RunWithoutErrorsPrintsTheVersionsAndMessage261) {
    plano.Liga(13).Liga(17);
    EXPECT_EQ(executa(), Saida_Sucesso);
    EXPECT_TRUE(saida_texto.endsWith(QStringLiteral("Versão atual: 15\nVersão futura: 0\n"
                                                    "13 - EXCLUI REGISTRO: 100 passos\n"
                                                    "17 - INCLUI OPERAÇÕES: 100 passos\n"
                                                    "Operação realizada com sucesso!\n")))
        << saida_texto.toStdString();
    EXPECT_EQ(erros_texto, QString());
}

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

TEST_F(TerminalView, NewVersionThatCannotBeRecordedIsAFailedRun) {
    plano.valida_atualiza_versao = true;
    plano.versao_futura = 16;
    EXPECT_EQ(executa(), Saida_Execucao_Falhou);
    EXPECT_FALSE(saida_texto.contains(QStringLiteral("Operação realizada com sucesso!")));
    EXPECT_TRUE(erros_texto.startsWith("O driver QOCI de DriverID=Ora não está disponível"))
        << erros_texto.toStdString();
}

TEST(TerminalViewLines, OnePassIsSingularAndEachStepIsPrintedWhenItEnds) {
    QString saida_texto;
    QString erros_texto;
    QTextStream saida{&saida_texto};
    QTextStream erros{&erros_texto};
    Tela_Texto tela{saida, erros};
    tela.ShowStep(QStringLiteral("20 - INCLUI TELA"));
    tela.StepStarted();
    tela.StepEnded(1, StepOutcome::Done);
    tela.ShowStep(QStringLiteral("22 - DIFERENCA ESTOQUE ROMANEIO"));
    tela.StepStarted();
    tela.StepEnded(3, StepOutcome::Done);
    tela.ShowMessage(261, {});
    EXPECT_EQ(saida_texto, QStringLiteral("20 - INCLUI TELA: 1 passo\n"
                                          "22 - DIFERENCA ESTOQUE ROMANEIO: 3 passos\n"));
    EXPECT_EQ(erros_texto, QStringLiteral("Operação realizada com sucesso!\n"));
}

TEST(TerminalViewLines, OnATerminalTheProgressLineIsRewrittenInPlaceAndCleared) {
    for (const bool interativo : {false, true}) {
        SCOPED_TRACE(interativo ? "terminal" : "file");
        QString saida_texto;
        QString erros_texto;
        QTextStream saida{&saida_texto};
        QTextStream erros{&erros_texto};
        Tela_Texto tela{saida, erros, interativo};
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
        EXPECT_LE(saida_texto.count(u'\r'), 10);
        EXPECT_TRUE(
            saida_texto.endsWith(u'\r' + QString(primeira.size() - 1, u' ') + u'\r' + linha_final))
            << saida_texto.toStdString();
    }
}
