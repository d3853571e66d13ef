/*
 * Carries out a dry run of the update on the data module's connection. It reports what the run
 * does to a Relato_Simulacao and tallies the rows by step and by table. Cria_Pasta_Relatorios and
 * Inicia come first; Inicia sets up a DryRun with this object as its observer. The DryRun then
 * calls RowsChanged, Withheld, Failed and SequenceAdvanced. Each line goes to the report, and the
 * counts are filed under the view's step caption at that moment. Desfaz ends the DryRun, and
 * Resumo then turns the tallies into text lines.
 */
#include "update/Simulacao.h"

#include "base/Data_Module.h"
#include "platform/Formats.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/StatementKind.h"
#include "platform/os/System.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>

namespace {

QString Linhas(qint64 quantidade) {
    return platform::FormatThousands(quantidade) +
           (quantidade == 1 ? QStringLiteral(" linha") : QStringLiteral(" linhas"));
}

// "1.492 excluídas"; nothing for none.
QString Parte(qint64 quantidade, const char* uma, const char* varias) {
    // Empty for zero, so that Resumo can drop the part with removeAll.
    if (quantidade == 0)
        return {};
    return platform::FormatThousands(quantidade) + u' ' +
           QString::fromUtf8(quantidade == 1 ? uma : varias);
}

} // namespace

Simulacao::Simulacao(Tdm& dados, const UpdateView& tela, Relato_Simulacao& relato, bool como_oracle)
    : dados_(dados), tela_(tela), relato_(relato), como_oracle_(como_oracle) {}

// Should Desfaz not have been reached, the dry run's end still rolls the transaction back.
Simulacao::~Simulacao() = default;

bool Simulacao::Cria_Pasta_Relatorios(QString& problema) {
    const QString temporaria = platform::os::TemporaryFolder(problema);
    // TemporaryFolder is expected to fill in problema whenever it returns an empty path.
    if (temporaria.isEmpty())
        return false;
    // QTemporaryDir replaces XXXXXX with random characters, so each call creates a new folder.
    QTemporaryDir pasta(temporaria + QStringLiteral("/manutencao_simulacao_XXXXXX"));
    if (!pasta.isValid()) {
        problema = pasta.errorString();
        return false;
    }
    // Without this the folder would be deleted, with any reports in it, when pasta goes out of
    // scope at the return.
    pasta.setAutoRemove(false);
    // Native separators, ending in a separator, as the report paths expect: e.g.
    // "C:\...\manutencao_simulacao_a1b2c3\".
    pasta_relatorios_ = QDir::toNativeSeparators(pasta.path() + u'/');
    return true;
}

void Simulacao::Inicia() {
    // Iniciada() is true from here until Desfaz moves the pointer out.
    execucao_ = std::make_unique<platform::db::DryRun>(dados_.FDConnection, *this, como_oracle_);
}

// A rollback that failed must never be followed by the session's normal end, which on Oracle
// commits: the session is abandoned, and the database rolls it back when this process ends.
void Simulacao::Desfaz() {
    // Moving the pointer out makes Iniciada() false whether End succeeds or throws, and destroys
    // the DryRun on leaving. Inicia must have run first, because execucao is used without a null
    // check.
    const auto execucao = std::move(execucao_);
    auto& conexao = dados_.FDConnection;
    try {
        execucao->End();
    } catch (const platform::db::DatabaseError& erro) {
        // The session is abandoned before any note or rethrow, so that nothing later can end it
        // normally.
        conexao.Abandon();
        const QString causa =
            QStringLiteral("A transação da simulação não pôde ser desfeita: %1\r\nA sessão foi "
                           "abandonada sem ser encerrada, para que a base de dados a desfaça "
                           "quando este programa terminar.")
                .arg(erro.message());
        if (auto* diario = conexao.Journal())
            diario->Note(QStringLiteral("ERRO"), {causa});
        // Keeps the original error's kind but replaces its message with the explanation above.
        throw platform::db::DatabaseError(causa, erro.kind());
    }
    // Noted only once End has returned without error.
    if (auto* diario = conexao.Journal())
        diario->Note(QStringLiteral("ROLLBACK"), {QStringLiteral("simulação: nada foi gravado")});
}

QString Simulacao::Uma_Linha(const QString& instrucao) {
    constexpr qsizetype Largura = 100;
    // simplified() turns newlines and runs of spaces into single spaces; text over 100 characters
    // keeps 97 of them plus "...", so 150 characters become 100.
    QString linha = instrucao.simplified();
    if (linha.size() > Largura)
        linha = linha.left(Largura - 3) + QStringLiteral("...");
    return linha;
}

Simulacao::Resumo_Etapa& Simulacao::resumoDaEtapa() {
    const QString etapa = tela_.StepCaption();
    // A new entry begins only when the caption differs from the last one, so a caption that
    // appears again after another step gets a second entry.
    if (resumo_.isEmpty() || resumo_.last().legenda != etapa)
        resumo_.append({etapa, {}, 0});
    return resumo_.last();
}

void Simulacao::RowsChanged(const QString& statement, qint64 rows) {
    // Statements that changed no rows show up in neither the report nor the summary.
    if (rows <= 0)
        return;
    relato_.Linha(Linhas(rows) + QStringLiteral(": ") + Uma_Linha(statement));
    const QString nome = platform::db::ChangedTable(statement);
    auto& tabelas = resumoDaEtapa().tabelas;
    auto tabela = std::find_if(tabelas.begin(), tabelas.end(),
                               [&nome](const Resumo_Tabela& t) { return t.nome == nome; });
    // Tables are found by a linear search within the step; a new one goes at the end, which keeps
    // them in the order first changed.
    if (tabela == tabelas.end())
        tabela = tabelas.insert(tabelas.end(), Resumo_Tabela{nome});
    switch (platform::db::RowChangeOf(statement)) {
    case platform::db::RowChange::Delete:
        tabela->excluidas += rows;
        break;
    case platform::db::RowChange::Insert:
        tabela->incluidas += rows;
        break;
    case platform::db::RowChange::Merge:
        tabela->mescladas += rows;
        break;
    // Anything that is not a delete, insert or merge is counted as altered.
    default:
        tabela->alteradas += rows;
        break;
    }
}

void Simulacao::Withheld(const QString& statement, const QString& reason) {
    // A non-empty reason names the structure that was not simulated and that this statement
    // depends on.
    relato_.Linha((reason.isEmpty()
                       ? QStringLiteral("não simulado: ")
                       : QStringLiteral("não simulado (depende de estrutura não simulada: %1): ")
                             .arg(reason.simplified())) +
                  Uma_Linha(statement));
    ++resumoDaEtapa().nao_simuladas;
}

// Message 265 that follows names the step, the pass and the database's message.
void Simulacao::Failed(const QString& statement, const QString&) {
    // The database's message is not shown here.
    relato_.Instrucao_Falhou(statement);
}

void Simulacao::SequenceAdvanced(const QString& statement) {
    // Reported only; it counts in no table and in no step.
    relato_.Linha(QStringLiteral("sequência avançada (a simulação não desfaz o avanço): ") +
                  Uma_Linha(statement));
}

QStringList Simulacao::Resumo() const {
    QStringList linhas{QStringLiteral("Linhas que as instruções da atualização atingiriam (uma "
                                      "linha excluída e incluída de novo conta duas vezes):")};
    // Steps get an entry only from rows changed or statements withheld, so "nenhuma" means neither
    // happened.
    if (resumo_.isEmpty())
        linhas << QStringLiteral("  nenhuma");
    for (const Resumo_Etapa& etapa : resumo_) {
        linhas << etapa.legenda;
        for (const Resumo_Tabela& tabela : etapa.tabelas) {
            QStringList partes{
                Parte(tabela.excluidas, "excluída", "excluídas"),
                Parte(tabela.incluidas, "incluída", "incluídas"),
                Parte(tabela.alteradas, "alterada", "alteradas"),
                Parte(tabela.mescladas, "incluída ou alterada", "incluídas ou alteradas")};
            // Drops the empty parts of zero counts: 3 deleted and 3 inserted give "6 linhas (3
            // excluídas, 3 incluídas)", with the name padded to 19 characters and longer names
            // left whole.
            partes.removeAll(QString());
            linhas << QStringLiteral("  %1 %2 (%3)")
                          .arg(tabela.nome.leftJustified(19),
                               Linhas(tabela.excluidas + tabela.incluidas + tabela.alteradas +
                                      tabela.mescladas),
                               partes.join(QStringLiteral(", ")));
        }
        // A line only when the step withheld at least one statement.
        if (etapa.nao_simuladas > 0)
            linhas << QStringLiteral("  %1 %2")
                          .arg(platform::FormatThousands(etapa.nao_simuladas))
                          .arg(etapa.nao_simuladas == 1
                                   ? QStringLiteral("instrução não simulada")
                                   : QStringLiteral("instruções não simuladas"));
    }
    return linhas;
}
