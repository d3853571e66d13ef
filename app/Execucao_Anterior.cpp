/*
 * Searches the journals in a list of folders, newest first, for the last real run on one database,
 * meaning a run that is not a dry run, that sent step statements, and whose journal names that
 * connection. It then turns that run into the text of a warning. Le_Diario reads one file through
 * JournalFile::Parse and stops early once the connection line names another database. Le_Linha
 * folds each accepted line into a Leitura, so later lines overwrite earlier ones: the last SQL
 * line and the last RESULTADO or FIM line win. Files that cannot be read are collected with a
 * reason instead of stopping the search.
 */
#include "app/Execucao_Anterior.h"

#include "platform/db/JournalFile.h"
#include "update/Simulacao.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace {

using platform::db::JournalFile;

// What one journal tells of the run it recorded.
struct Leitura {
    // Set only by an INICIO "conexao" line whose value equals the connection searched for.
    bool desta_base = false;
    bool simulacao = false;
    bool etapas = false; // statements of the steps were sent
    Execucao_Anterior execucao;
    QString problema; // why it is no journal; empty when it is one
};

QString Data_Hora(const QDateTime& momento) {
    return momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

int Numero(const QString& campo) {
    // A non-numeric field also becomes 0, because toInt returns 0 on failure.
    return campo == QLatin1String("-") ? 0 : campo.toInt();
}

void Le_Linha(const JournalFile::Line& linha, Leitura& leitura) {
    const QString& tipo = linha.kind;
    const QString item = linha.fields.value(0);
    if (tipo == QLatin1String("INICIO") && item == QLatin1String("modo"))
        leitura.simulacao = linha.fields.value(1).startsWith(QStringLiteral("simulação"));
    else if (tipo == QLatin1String("INICIO") && item == QLatin1String("plano"))
        leitura.execucao.plano = linha.fields.value(1);
    else if (tipo == QLatin1String("SQL") && Numero(item) != 0) {
        leitura.etapas = true;
        leitura.execucao.etapa = Numero(item);
        leitura.execucao.passo = Numero(linha.fields.value(1));
        leitura.execucao.instrucao = linha.fields.value(3);
    } else if (tipo == QLatin1String("RESULTADO") || tipo == QLatin1String("FIM")) {
        // Anything starting with "sucesso" counts as complete, including "sucesso, sem os scripts
        // de backup". Values such as "interrompida" or "recusada" map to Interrompida. A journal
        // with neither line keeps the default Interrompida, which covers a killed process.
        leitura.execucao.fim =
            item.startsWith(QLatin1String("sucesso")) ? Execucao_Anterior::Fim::Completa
            : item == QLatin1String("falha")          ? Execucao_Anterior::Fim::Falhou
                                                      : Execucao_Anterior::Fim::Interrompida;
    }
}

// Reads a journal as far as it needs: up to its connection when that is another database's, to
// its end otherwise. The last line may be cut short by a killed process; any other that is not
// the journal's own makes the file no journal.
Leitura Le_Diario(const QString& arquivo, const QString& conexao) {
    Leitura leitura;
    leitura.execucao.arquivo = arquivo;
    QFile file(arquivo);
    if (!file.open(QIODevice::ReadOnly)) {
        leitura.problema = file.errorString();
        return leitura;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    bool primeira = true;
    while (!file.atEnd()) {
        const QByteArray bytes = file.readLine();
        // Only the last line of a file can lack '\n'.
        const bool inteira = bytes.endsWith('\n');
        const QString texto = utf8.decode(bytes.chopped(inteira ? 1 : 0));
        if (utf8.hasError()) {
            leitura.problema = QStringLiteral("não está em UTF-8");
            return leitura;
        }
        const auto linha = JournalFile::Parse(texto);
        if (!linha) {
            // An unparseable final line is taken as cut off by a killed process, so reading stops
            // and what was already read is kept. If the first line fails, or any complete line
            // fails, the file is rejected.
            if (!inteira && !primeira)
                break;
            leitura.problema = QStringLiteral("não é um diário de execução");
            return leitura;
        }
        if (primeira)
            leitura.execucao.inicio = linha->time;
        primeira = false;
        if (linha->kind == QLatin1String("INICIO") &&
            linha->fields.value(0) == QLatin1String("conexao")) {
            leitura.desta_base = linha->fields.value(1) == conexao;
            // Another database's journal returns with no problema and desta_base false, so the
            // caller passes over it silently.
            if (!leitura.desta_base)
                return leitura;
        } else if (!leitura.desta_base && linha->kind != QLatin1String("INICIO") &&
                   linha->kind != QLatin1String("AVISO") &&
                   linha->kind != QLatin1String("MENSAGEM")) {
            return leitura; // ended, or went on, before naming a database
        }
        Le_Linha(*linha, leitura);
    }
    // No lines were read at all.
    if (primeira)
        leitura.problema = QStringLiteral("está vazio");
    return leitura;
}

} // namespace

Leitura_Diarios Le_Ultima_Execucao(const QStringList& pastas, const QString& conexao) {
    QStringList arquivos;
    for (const QString& pasta : pastas) {
        const QDir dir(pasta);
        // Files are keyed by absolute path, so a folder listed twice yields each file once.
        for (const QString& nome : dir.entryList({QStringLiteral("manutencao_*.log")}, QDir::Files))
            if (const QString arquivo = dir.absoluteFilePath(nome); !arquivos.contains(arquivo))
                arquivos.append(arquivo);
    }
    // The names carry the start's date and time; the newest first.
    std::sort(arquivos.begin(), arquivos.end(), [](const QString& a, const QString& b) {
        // Only file names are compared, so the folder has no effect on the order.
        return QFileInfo(a).fileName() > QFileInfo(b).fileName();
    });
    Leitura_Diarios resultado;
    for (const QString& arquivo : arquivos) {
        // Every file is read until a match is found; unreadable ones are only noted.
        Leitura leitura = Le_Diario(arquivo, conexao);
        if (!leitura.problema.isEmpty()) {
            resultado.ilegiveis.append(
                QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(arquivo), leitura.problema));
            continue;
        }
        // The first match ends the loop, so older journals are never read.
        if (leitura.desta_base && leitura.etapas && !leitura.simulacao) {
            resultado.ultima = std::move(leitura.execucao);
            break;
        }
    }
    return resultado;
}

QString Relato_Execucao_Anterior(const Execucao_Anterior& anterior) {
    // A complete run reports only its start; the caller adds the question.
    if (anterior.Completa())
        return QStringLiteral("Esta atualização já foi executada até o fim nesta base de dados em "
                              "%1.\r\n\r\nExecutá-la de novo altera os dados de novo.")
            .arg(Data_Hora(anterior.inicio));
    // Falhou gives "terminou em falha" and any other incomplete end gives "foi interrompida". The
    // step is padded to two digits and the statement is folded onto one line. The "\r\n" pairs are
    // line breaks for the dialog.
    return QStringLiteral("A última atualização desta base de dados %1.\r\n\r\nInício: %2\r\n"
                          "Etapa: %3, passo %4\r\nÚltima instrução enviada: %5\r\n\r\nA base "
                          "de dados pode ter ficado atualizada pela metade e deve ser restaurada "
                          "do backup antes de uma nova atualização.")
        .arg(anterior.fim == Execucao_Anterior::Fim::Falhou ? QStringLiteral("terminou em falha")
                                                            : QStringLiteral("foi interrompida"),
             Data_Hora(anterior.inicio),
             QStringLiteral("%1").arg(anterior.etapa, 2, 10, QLatin1Char('0')),
             QString::number(anterior.passo), Simulacao::Uma_Linha(anterior.instrucao));
}
