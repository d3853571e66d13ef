#pragma once

#include <array>

// What a build of the tool does: which of the 22 steps run and with what, the target version and
// the two option boxes stored with the update window. The shipped build is Plano_Distribuido();
// tests build their own plans.
struct Plano_Atualizacao {
    static constexpr int Numero_Etapas = 22;

    std::array<bool, Numero_Etapas> etapas_ligadas{}; // step n is etapas_ligadas[n - 1]
    int versao_futura = 0;                            // the target version (jvclcedt_Dad_Fut)
    bool testa_usuarios_logados = false;              // chckbx_Tes_Usu_Log stored ticked
    bool valida_atualiza_versao = false;              // chckbx_Val_Atu_Ver stored ticked

    bool Ligada(int etapa) const { return etapas_ligadas.at(etapa - 1); }
    Plano_Atualizacao& Liga(int etapa) {
        etapas_ligadas.at(etapa - 1) = true;
        return *this;
    }
};

const Plano_Atualizacao& Plano_Distribuido();
