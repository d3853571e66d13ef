#pragma once

#include "update/Plano_Atualizacao.h"

// The whole program for a build's plan: reads the command line, then runs the desktop tool or,
// with --executar, the update from the terminal; the journal and the dialogs of either are set up
// here. Answers the process's exit status.
int Programa(int argc, char* argv[], const Plano_Atualizacao& plano);

// Ends main with the exit status. A process that abandoned a session after a failed rollback
// ends here at once, without the static teardown: the database driver's would end that session
// the normal way, which on Oracle commits what the rollback could not undo.
int Fim_Do_Processo(int codigo);
