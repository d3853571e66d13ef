#pragma once

#include <QString>

// Process-wide state of the start-up.
extern bool Maq_Sup;     // running on a support machine
extern QString Nme_Usu;  // the program's user: "SUPORTE" on a support machine
extern QString Des_Err;  // the error that ended the start-up (or the run's sequence check)
extern bool Err_Dm;      // the data module could not be created
extern bool Err_Usu_Log; // the logged-users window failed
extern bool Err_Des;     // any other start-up failure
extern QString Con_Sup;  // the contact named in the general error; never assigned

// Back to the values the process starts with.
void Reinicia_Estado_Inicio();
