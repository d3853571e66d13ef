// The tool with the catalogue and report steps 20 to 22 switched on, to watch them on the sample
// installation (scripts/run.sh relatorios). The shipped build runs step 09 only.

#include "app/Programa.h"

int main(int argc, char* argv[]) {
    Plano_Atualizacao plano;
    plano.Liga(20).Liga(21).Liga(22);
    plano.etapa_21 = QStringLiteral("PSO_");
    return Programa(argc, argv, plano);
}
