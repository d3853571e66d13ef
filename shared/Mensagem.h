#pragma once

#include "platform/dialogs/Dialogs.h"

#include <QString>
#include <cstdint>
#include <optional>

// Kinds of the numbered messages: the dialog's caption, buttons and default button follow from it.
enum class Tipo_Mensagem { Informacao, Confirmacao, Confirmacao_Nao, Erro };

// How a row's text meets the caller's extra text.
enum class Composicao_Mensagem {
    Texto_E_Extra,         // texto, extra
    So_Extra,              // extra
    Extra_E_Texto,         // extra, texto
    Usuario_Texto_E_Extra, // Nme_Usu, texto, extra
    Texto_Extra_E_Texto,   // texto, extra, texto_final
};

struct Linha_Mensagem {
    std::uint16_t numero;
    Tipo_Mensagem tipo;
    Composicao_Mensagem composicao;
    const char16_t* texto;
    const char16_t* texto_final = u""; // only for Texto_Extra_E_Texto
};

// The row of a message number, when it has one.
std::optional<Linha_Mensagem> Linha_Do_Catalogo(std::uint16_t numero);

// The dialog that message numero shows with the caller's extra text, when the number has a row.
std::optional<platform::dialogs::DialogRequest> Monta_Mensagem(std::uint16_t numero,
                                                               const QString& extra);

// Shows catalogue message numero with the extra text; answers the chosen button's code
// (1 OK, 6 Sim, 7 Não), or 0 without showing anything for a number without a row.
std::uint16_t Mensagem(std::uint16_t numero, const QString& extra = {});
