#pragma once

#include <QString>

// Settings of an installation. Each has a default and an environment variable that replaces it;
// an empty variable counts as unset.

// The application server's REST address, up to the "/" before the class name
// (MANUTENCAO_SERVIDOR, default "http://localhost:8080/rest/").
QString Endereco_Servidor();

// How long a request waits for the server's next byte, in milliseconds (MANUTENCAO_SERVIDOR_TEMPO,
// default 999999999, about 11.6 days: a slow server method is waited for). A value that is not a
// whole number from 1 to 2147483647 throws platform::Exception.
int Tempo_Resposta_Servidor();

// How long, in seconds, a statement may wait for a lock another session holds before it is
// cancelled (MANUTENCAO_BLOQUEIO_ESPERA, default 600, ten minutes; 0 waits for ever). A value that
// is not a whole number from 0 to 2147483647 throws platform::Exception naming the variable.
int Espera_Maxima_Bloqueio();

// How recent, in hours, the newest backup must be for a run to start without asking
// (MANUTENCAO_BACKUP_HORAS, default 24; 0 turns the check off). A value that is not a whole number
// from 0 to 8760 throws platform::Exception naming the variable.
int Limite_Backup();

// The executable name of the ERP's client program: off Windows, disconnecting a logged-in user
// ends only processes of that name (MANUTENCAO_CLIENTE_ERP, default "Vindara.exe").
QString Cliente_Erp();

// The server holding the second backup share of the installation that keeps two backups
// (MANUTENCAO_SERVIDOR_BACKUP, default "SRVADM").
QString Servidor_Segundo_Backup();
