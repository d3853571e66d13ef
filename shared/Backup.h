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
