// The tool with the catalogue and report steps 20 to 22 switched on, to watch them on the sample
// installation (scripts/run.sh relatorios). The shipped build runs step 09 only.

#include "app/Programa.h"

int main(int argc, char* argv[]) {
    return Fim_Do_Processo(Programa(argc, argv, Plano_Demonstracao()));
}
