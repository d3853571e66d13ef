#pragma once

#include "shared/Mensagem.h"

#include <span>

// The numbered message catalogue, one row per message number, in number order.
std::span<const Linha_Mensagem> Catalogo_Mensagens();
