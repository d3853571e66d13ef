#pragma once

#include <QString>

class Tdm;

// Writes the installation's seven Data Pump backup and restore scripts into C:\Vindara\Dados\ for
// the calling system (Sis_Manutencao or Sis_Vindara), the data version's text and the
// installation's identifier text. A failure is shown as message 239, naming the file at work, and
// the application is asked to terminate; nothing is thrown back. Answers whether all seven were
// written.
bool Gera_Backup_Restore(Tdm& dados, const QString& sistema, const QString& versao,
                         const QString& instalacao);

// The folder of the Oracle directory DATA_PUMP_DIR, where the export writes X.DMP.
QString Pasta_Data_Pump();

// The backup folder the scripts copy the dump into for the calling system: C:\Bases\ on a
// support machine; else PST_BKP of PRM_GER (Sis_Manutencao) or the application server's folder
// (Sis_Vindara), followed by \Vindara\ (so \Vindara\ alone, on the current drive, when PRM_GER
// has no folder); empty for another system. A failure to read it leaves as
// an exception.
QString Pasta_Backup(Tdm& dados, const QString& sistema);
