#pragma once

#include "update/Plano_Atualizacao.h"

// The whole program for a build's plan: reads the command line, then runs the desktop tool or,
// with --executar, the update from the terminal; the journal and the dialogs of either are set up
// here. Answers the process's exit status.
int Programa(int argc, char* argv[], const Plano_Atualizacao& plano);
