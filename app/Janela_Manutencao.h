#pragma once

#include "app/Manutencao.h"

// The update window as the run's face, for Ambiente_Manutencao::cria_janela: the logged-users
// window before it when the option asks, then the update window until it closes.
std::unique_ptr<Vista_Manutencao> Janela_Manutencao(Tdm& dados,
                                                    const Ambiente_Manutencao& ambiente);
