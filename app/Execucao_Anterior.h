#pragma once

#include <QDateTime>
#include <QStringList>
#include <optional>

// The last run of the update on one database, as the journals of this installation tell it.
// A run is one whose journal shows statements of the steps, outside a dry run; it is complete
// when its outcome (the RESULTADO line written before the outcome's dialog, or the end) says
// "sucesso", and interrupted otherwise: killed (no end at all), stopped
// ("interrompida") or failed ("falha"), each leaving the schema as far as it got.
struct Execucao_Anterior {
    enum class Fim { Completa, Interrompida, Falhou };

    Fim fim = Fim::Interrompida;
    QString arquivo;  // its journal
    QDateTime inicio; // when it started
    QString plano;    // the build's plan as the journal describes it
    int etapa = 0;    // of the last statement of the steps sent
    int passo = 0;
    QString instrucao; // that statement

    bool Completa() const { return fim == Fim::Completa; }
};

struct Leitura_Diarios {
    std::optional<Execucao_Anterior> ultima;
    // Journals that could not be read as such (cut short at the start, garbage, not UTF-8), each
    // with why; they are skipped.
    QStringList ilegiveis;
};

// Reads the journals of the folders, newest first, and stops at the first run on the database
// the connection (as the journal writes it, without the password) names.
Leitura_Diarios Le_Ultima_Execucao(const QStringList& pastas, const QString& conexao);

// What the last run left, as the question about it tells it (when it started, and for one not
// complete its step, pass and last statement on one line, and that the database must be
// restored), without the question itself.
QString Relato_Execucao_Anterior(const Execucao_Anterior& anterior);
