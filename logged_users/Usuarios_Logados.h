#pragma once

#include "platform/db/Query.h"
#include "platform/os/Process.h"

#include <QVector>

class Tdm;

// One login of USU_LOG, in the columns the logged-users window shows.
struct Usuario_Logado {
    platform::db::Field pid;
    platform::db::Field usuario;
    platform::db::Field computador;
    platform::db::Field trs;
    platform::db::Field logon;
};

// The statement of the logged-users window: every login, the window's order.
QString Consulta_Usuarios_Logados();

// The logins, read as the window reads them; without a window.
QVector<Usuario_Logado> Le_Usuarios_Logados(Tdm& dados);

// Disconnects a login as F8 does: ends the process its PID names on this machine (a PID that is
// not a positive number names none) and deletes the login.
void Desconecta_Usuario(Tdm& dados, const platform::os::ProcessTreeEnder& encerra_processo,
                        const platform::db::Field& pid, const platform::db::Field& cpu);
