#include "update/Plano_Atualizacao.h"

const Plano_Atualizacao& Plano_Distribuido() {
    // This release's data corrections, and nothing else.
    static const Plano_Atualizacao plano = Plano_Atualizacao{}.Liga(9);
    return plano;
}
