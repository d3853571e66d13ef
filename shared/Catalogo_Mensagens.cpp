/*
 * Holds the numbered messages as a fixed table kept in ascending number order, because
 * Linha_Do_Catalogo finds a row by binary search. Row 239 has empty text and So_Extra composition,
 * so its caller supplies every word.
 */
#include "shared/Catalogo_Mensagens.h"

#include <array>

namespace {

using enum Tipo_Mensagem;
using enum Composicao_Mensagem;

// clang-format off
constexpr std::array linhas{
    Linha_Mensagem{239, Informacao, So_Extra, u""},
    Linha_Mensagem{253, Informacao, Texto_E_Extra, u"Não é permitido Incluir/Alterar/Excluir\r\n\r\nCaso seja necessário,\r\nentre em contato com a Vindara\r\n"},
    Linha_Mensagem{261, Informacao, Texto_E_Extra, u"Operação realizada com sucesso!\r\n"},
    Linha_Mensagem{265, Informacao, Texto_E_Extra, u"Não foi possível realizar esta operação!\r\n"},
};
// clang-format on

} // namespace

std::span<const Linha_Mensagem> Catalogo_Mensagens() {
    return linhas;
}
