#pragma once

#include "base/Estado_Inicio.h"
#include "platform/ui/Application.h"
#include "update/Atualizacao.h"
#include "update/Identidade.h"

// Every process-wide value of the program back to how a process starts.
inline void ResetProgramState() {
    Reinicia_Estado_Inicio();
    Reinicia_Estado_Atualizacao();
    Reinicia_Identidade();
    platform::ui::ResetTermination();
}
