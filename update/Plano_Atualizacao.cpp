#include "update/Plano_Atualizacao.h"

const Plano_Atualizacao& Plano_Distribuido() {
    static const Plano_Atualizacao plano{};
    return plano;
}
