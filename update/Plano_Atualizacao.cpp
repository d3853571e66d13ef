/*
 * Builds each fixed plan once, on first call, and returns that same object on every later call.
 */
#include "update/Plano_Atualizacao.h"

const Plano_Atualizacao& Plano_Distribuido() {
    // This release's data corrections, and nothing else.
    static const Plano_Atualizacao plano = Plano_Atualizacao{}.Liga(9);
    return plano;
}

const Plano_Atualizacao& Plano_Demonstracao() {
    static const Plano_Atualizacao plano = [] {
        Plano_Atualizacao demonstracao;
        demonstracao.Liga(20).Liga(21).Liga(22);
        // Step 21 lists the tables with a column whose name holds this text.
        demonstracao.etapa_21 = QStringLiteral("PSO_");
        return demonstracao;
    }();
    return plano;
}
