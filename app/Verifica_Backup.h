#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>
#include <functional>
#include <optional>

class Tdm;

// Before a run the program looks for the installation's newest backup: a *.DMP file, in any case,
// in the backup folder of the backup scripts and in the Data Pump folder. It only reads them.

// A folder looked in, as the installation names it, and why it could not be read (empty when it
// was).
struct Pasta_Procurada {
    QString pasta;
    QString problema;
};

struct Backup_Encontrado {
    QString arquivo; // the folder as the installation names it, then the file's name
    QDateTime alterado;
};

struct Busca_Backup {
    QVector<Pasta_Procurada> pastas;
    std::optional<Backup_Encontrado> mais_recente;
};

// The newest *.DMP among the folders, each read through the drive mapping.
Busca_Backup Procura_Backup(const QStringList& pastas);

// The same in the installation's folders: the backup folder as the backup scripts compute it for
// this program (C:\Bases\ on a support machine), then the Data Pump folder. When PRM_GER cannot be
// read, the backup folder is named unread, with the database's message.
Busca_Backup Procura_Backup_Da_Instalacao(Tdm& dados);

// What was found, against the limit in hours.
class Conferencia_Backup {
public:
    Conferencia_Backup(Busca_Backup busca, int limite_horas, QDateTime agora);

    // A backup newer than the limit; one dated in the future counts.
    bool Recente() const;
    // "Backup mais recente: <arquivo>, <data hora> (há N h)", or that there is none.
    QString Linha() const;
    // That no backup of the last hours was found, the newest found or that none was, and the
    // folders looked in, each unreadable one with why.
    QString Sem_Recente() const;
    // The fields of the journal's BACKUP line, ending in what was done.
    QStringList Campos_Diario(const QString& decisao) const;

private:
    Busca_Backup busca_;
    int limite_horas_;
    QDateTime agora_;
};

// The check as a run is about to start, in the run's face. The limit 0 turns it off: nothing is
// read, and the journal says so.
class Verifica_Backup {
public:
    explicit Verifica_Backup(int limite_horas) : limite_horas_(limite_horas) {}

    // In the window: without a recent backup the user is asked, Não the default. Answers whether
    // the run may start.
    bool Na_Janela(Tdm& dados) const;

    // From the terminal: the line of a recent backup on saida; without one, the same text as the
    // window's on erros, and the run is refused unless it goes on without (--sem-backup-recente).
    // A dry run never refuses. Answers whether the run may start.
    enum class Sem_Recente { Recusa, Segue, Simula };
    bool No_Terminal(Tdm& dados, Sem_Recente sem_recente, QTextStream& saida,
                     QTextStream& erros) const;

    std::function<QDateTime()> relogio = &QDateTime::currentDateTime;

private:
    // Empty when the check is off.
    std::optional<Conferencia_Backup> confere(Tdm& dados, const QString& desligada) const;

    int limite_horas_;
};
