/*
 * Runs Programa on the arguments with Plano_Distribuido; Fim_Do_Processo gives the exit code.
 */
#include "app/Programa.h"

int main(int argc, char* argv[]) {
    return Fim_Do_Processo(Programa(argc, argv, Plano_Distribuido()));
}
