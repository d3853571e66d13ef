/*
 * Runs a database update once and reports how it ended. Executa blocks input unless Maq_Sup is
 * set, then sends steps 1 to 22 in order through the Etapa table. Each step runs inside
 * Quadro_Etapa, which drives the partial gauge, stamps the journal with the step and pass, and
 * turns a failure into Erro and Num_Err. After the steps it writes the new version and the backup
 * scripts, or lists them in a dry run, then notes the result in the journal and shows a dialog.
 * The globals are shared state; Reinicia_Estado_Atualizacao puts them back to their defaults.
 */
#include "update/Atualizacao.h"

#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "platform/Exception.h"
#include "platform/os/StopRequests.h"
#include "shared/Backup.h"
#include "shared/Funcoes.h"
#include "update/Identidade.h"

#include <array>
#include <optional>

bool Tes_Usu_Log = false;
bool Val_Atu_Ver = false;
int Ver_Dad_Fut = 0;

// Restores the three globals to the values they start with.
void Reinicia_Estado_Atualizacao() {
    Tes_Usu_Log = false;
    Val_Atu_Ver = false;
    Ver_Dad_Fut = 0;
}

namespace {

const QString Aviso_Andamento =
    QStringLiteral("Atualização em andamento.\r\nPor favor, aguarde...");
const QString Aviso_Sucesso = QStringLiteral("Operação finalizada\r\nAtualização sem erros");
const QString Aviso_Restauracao = QStringLiteral(
    "Restauração da base de dados necessária\r\nContate o suporte técnico para instruções");
// A failed dry run leaves nothing to restore.
const QString Aviso_Simulacao_Desfeita = QStringLiteral(
    "Simulação desfeita: nada foi gravado\r\nNão é preciso restaurar a base de dados");

} // namespace

Atualizacao::Atualizacao(UpdateView& tela_, Tdm& dados_, const Plano_Atualizacao& plano_)
    : tela(tela_), dados(dados_), plano(plano_), esquema(dados_) {}

QString Atualizacao::Legenda_Etapa(int etapa) {
    // Step numbers start at 1, so step 7 reads legendas[6], "07 - CRIA/PREENCHE CAMPO NO FINAL";
    // at() throws std::out_of_range for 0 or 23.
    static const std::array<QString, Plano_Atualizacao::Numero_Etapas> legendas{
        QStringLiteral("01 - RENOMEIA TABELA"),
        QStringLiteral("02 - RENOMEIA SEQUÊNCIA"),
        QStringLiteral("03 - RENOMEIA CAMPO"),
        QStringLiteral("04 - ALTERA CAMPO"),
        QStringLiteral("05 - CRIA TABELA"),
        QStringLiteral("06 - CRIA SEQUÊNCIA"),
        QStringLiteral("07 - CRIA/PREENCHE CAMPO NO FINAL"),
        QStringLiteral("08 - CRIA/REORDENA CAMPO"),
        QStringLiteral("09 - PREENCHE CAMPO"),
        QStringLiteral("10 - EXCLUI TABELA"),
        QStringLiteral("11 - EXCLUI SEQUÊNCIA"),
        QStringLiteral("12 - EXCLUI CAMPO"),
        QStringLiteral("13 - EXCLUI REGISTRO"),
        QStringLiteral("14 - EXCLUI ARQUIVO"),
        QStringLiteral("15 - RENOMEIA ARQUIVO"),
        QStringLiteral("16 - SUBSTITUI STRING"),
        QStringLiteral("17 - INCLUI OPERAÇÕES"),
        QStringLiteral("18 - RODA PROGRAMA"),
        QStringLiteral("19 - EXCLUI TELA"),
        QStringLiteral("20 - INCLUI TELA"),
        QStringLiteral("21 - ONDE USA CAMPO"),
        QStringLiteral("22 - DIFERENCA ESTOQUE ROMANEIO"),
    };
    return legendas.at(etapa - 1);
}

QStringList Atualizacao::Avisos() {
    return {Aviso_Andamento, Aviso_Sucesso, Aviso_Restauracao, Aviso_Simulacao_Desfeita};
}

bool Atualizacao::Executa() {
    // executada_ is set before any work, so a call after a first one that threw still answers
    // false.
    if (executada_)
        return false;
    executada_ = true;
    em_andamento_ = true;
    // Fim clears em_andamento_ on every way out, exceptions included; Falhou then sees executada_
    // and not concluida_ and reports the failure.
    struct Fim {
        bool& em_andamento;
        ~Fim() { em_andamento = false; }
    } fim{em_andamento_};
    tela.ShowNotice(Aviso_Andamento);
    if (!Maq_Sup)
        tela.BlockInput(true);
    Executa_Etapas();
    // An interrupted run writes no result to the journal, shows no dialog and leaves concluida_
    // false, so Falhou answers true.
    if (Interrompida()) {
        tela.ShowNotice(simulacao_ ? Aviso_Simulacao_Desfeita : Aviso_Restauracao);
        return true;
    }
    Registra_Resultado();
    Informa_Resultado();
    concluida_ = true;
    return true;
}

// A request to stop the process stops the steps and what the run records at the statement under
// way instead; the dialogs that tell the outcome come after, where such a request ends the program
// as it always does.
void Atualizacao::Executa_Etapas() {
    auto& conexao = dados.FDConnection;
    // The handler cancels the statement under way, naming the request; it is only in force while
    // Executa_Etapas runs.
    const platform::os::StopRequests parada([&conexao](const QString& pedido) {
        conexao.Interrupt(QStringLiteral("Atualização interrompida por %1").arg(pedido));
    });
    // Pedido is destroyed before parada, so Name() is still readable; it copies the request's
    // name, empty when there was none, on every exit.
    struct Pedido {
        QString& interrupcao;
        const platform::os::StopRequests& parada;
        ~Pedido() { interrupcao = parada.Name(); }
    } pedido{interrupcao_, parada};
    try {
        // The loop stops after the first step that leaves Erro set, including step 06, which
        // reports without throwing.
        for (int etapa = 1; etapa <= Plano_Atualizacao::Numero_Etapas && !Erro; ++etapa)
            Etapa(etapa);
    } catch (const std::exception& erro) {
        // Only what escapes a step frame arrives here; it is added to what the steps recorded.
        Erro = true;
        Num_Err += QStringLiteral("\r\n") + platform::MessageOf(erro);
    }
    // Input is unblocked on both paths, before any dialog opens.
    tela.BlockInput(false);
    if (!Erro && !parada.Requested())
        Grava_Resultado();
}

// The new version and the backup scripts; a dry run lists them instead.
void Atualizacao::Grava_Resultado() {
    // With Val_Atu_Ver false nothing is written or listed.
    if (Val_Atu_Ver && simulacao_) {
        simulacao_->Lista(
            QStringLiteral("a versão de dados %1 seria gravada").arg(tela.TargetVersionText()));
        if (!Maq_Sup)
            simulacao_->Lista(QStringLiteral("os scripts de backup e restauração seriam "
                                             "gerados em C:\\Vindara\\Dados\\"));
    } else if (Val_Atu_Ver) {
        Grava_Versao(dados, tela.TargetVersionText());
        if (!Maq_Sup)
            scripts_falharam_ = !Gera_Backup_Restore(
                dados, Sis_Manutencao, tela.TargetVersionText(), TVindaraToStr(Ide_Emp));
    }
}

// On the disk before the dialog that tells it opens: a process ended while that dialog waits leaves
// a run that went to its end, not one cut short.
void Atualizacao::Registra_Resultado() {
    auto* diario = dados.FDConnection.Journal();
    // Without a journal there is nothing to note.
    if (!diario)
        return;
    diario->Note(QStringLiteral("RESULTADO"),
                 {Erro                ? QStringLiteral("falha")
                  : scripts_falharam_ ? QStringLiteral("sucesso, sem os scripts de backup")
                                      : QStringLiteral("sucesso")});
    diario->Sync();
}

void Atualizacao::Informa_Resultado() {
    // On success both gauges end full and message 261 follows; on failure message 265 shows the
    // step caption, Num_Err and the notice caption.
    if (!Erro) {
        tela.Total().SetProgress(100);
        tela.ShowNotice(Aviso_Sucesso);
        tela.ShowMessage(261, {});
    } else {
        tela.ShowNotice(simulacao_ ? Aviso_Simulacao_Desfeita : Aviso_Restauracao);
        tela.ShowMessage(265, QStringLiteral("\r\n") + tela.StepCaption() +
                                  QStringLiteral("\r\n\r\ni = ") + Num_Err +
                                  QStringLiteral("\r\n\r\n") + tela.NoticeCaption());
    }
}

void Atualizacao::Etapa(int numero) {
    // Index numero - 1: step 1 calls Etapa_01; at() throws for a number outside 1 to 22.
    static constexpr std::array construidas{
        &Atualizacao::Etapa_01, &Atualizacao::Etapa_02, &Atualizacao::Etapa_03,
        &Atualizacao::Etapa_04, &Atualizacao::Etapa_05, &Atualizacao::Etapa_06,
        &Atualizacao::Etapa_07, &Atualizacao::Etapa_08, &Atualizacao::Etapa_09,
        &Atualizacao::Etapa_10, &Atualizacao::Etapa_11, &Atualizacao::Etapa_12,
        &Atualizacao::Etapa_13, &Atualizacao::Etapa_14, &Atualizacao::Etapa_15,
        &Atualizacao::Etapa_16, &Atualizacao::Etapa_17, &Atualizacao::Etapa_18,
        &Atualizacao::Etapa_19, &Atualizacao::Etapa_20, &Atualizacao::Etapa_21,
        &Atualizacao::Etapa_22,
    };
    (this->*construidas.at(numero - 1))();
}

// The journal files each statement under the step and pass that sent it.
void Atualizacao::Marca_Passo(int etapa, int passo) {
    if (auto* diario = dados.FDConnection.Journal())
        diario->SetStep(etapa, passo);
}

void Atualizacao::Quadro_Etapa(int numero, const Corpo_Etapa& corpo, const Forma_Quadro& forma) {
    // A step left out of the plan changes no gauge and does not advance the total.
    if (!plano.Ligada(numero))
        return;
    auto& parcial = tela.Partial();
    parcial.SetProgress(forma.inicio);
    parcial.SetMaxValue(forma.maximo);
    // A step may report its failure without an exception (06) and go on with its passes.
    std::optional<int> passo_da_falha;
    try {
        tela.ShowStep(Legenda_Etapa(numero));
        tela.StepStarted();
        Marca_Passo(numero, 0);
        if (forma.preparo)
            forma.preparo();
        // Read after preparo, so preparo may change the number of passes. With Etapa_20's start of
        // 1 and maximum of 999, pass i shows i + 1.
        const int passos = parcial.MaxValue();
        for (int passo = 1; passo <= passos; ++passo) {
            // The gauge moves before the body, so a failure inside pass 5 of a step starting at 0
            // records 5.
            parcial.AddProgress(1);
            tela.ProcessMessages();
            Marca_Passo(numero, passo);
            corpo(passo);
            // Only the first failing pass is kept; later passes of step 06 do not overwrite it.
            if (Erro && !passo_da_falha)
                passo_da_falha = parcial.Progress();
        }
    } catch (const platform::Exception& erro) {
        // A platform::Exception ends the passes and the frame closes normally as Failed; any other
        // exception closes the step as Failed and goes on to Executa_Etapas.
        Registra_Falha(erro);
    } catch (...) {
        tela.StepEnded(parcial.Progress(), StepOutcome::Failed);
        throw;
    }
    // Step 0, pass 0 files what follows the frame under no step.
    Marca_Passo(0, 0);
    tela.StepEnded(passo_da_falha.value_or(parcial.Progress()),
                   Erro ? StepOutcome::Failed : StepOutcome::Done);
    // The total advances for every step that ran, failed or not.
    tela.Total().AddProgress(1);
}

void Atualizacao::Registra_Falha(const platform::Exception& erro) {
    Erro = true;
    // For example "37\r\n\r\n" followed by the message, when the gauge showed 37.
    Num_Err =
        QString::number(tela.Partial().Progress()) + QStringLiteral("\r\n\r\n") + erro.message();
}
