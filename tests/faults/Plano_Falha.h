#pragma once

#include "update/Plano_Atualizacao.h"

// The build the fault tests run: step 07 adds a column to PDT in pass 40, the one statement a
// fault can be aimed at; step 08 would then rebuild PDT, which a failed step 07 must prevent.
inline const QString Legenda_Etapa_Falha = QStringLiteral("07 - CRIA/PREENCHE CAMPO NO FINAL");
inline const QString Comando_Falha = QStringLiteral("alter table PDT add PSO_EMB NUMBER (10,2)");
inline constexpr int Passo_Falha = 40;

inline Plano_Atualizacao Plano_Falha() {
    Plano_Atualizacao plano;
    plano.Liga(7).Liga(8);
    plano.etapa_07.No_Passo(Passo_Falha, {"PDT", "PSO_EMB", "NUMBER", "10,2", ""});
    plano.etapa_08.No_Passo(
        1, {"PDT", "FIL_COD NUMBER(3), COD NUMBER(6)", "FIL_COD, COD", "FIL_COD, COD"});
    return plano;
}
