/*
 * Shows a numbered message as a dialog. Mensagem asks Monta_Mensagem for a request; Monta_Mensagem
 * finds the number's catalogue row, composes the text from the row's text and the caller's extra
 * in the order the row names, and sets the buttons from the row's type. The presenter shows the
 * request and its answer is returned.
 */
#include "shared/Mensagem.h"

#include "base/Estado_Inicio.h"
#include "shared/Catalogo_Mensagens.h"

#include <algorithm>

using platform::dialogs::Button;
using platform::dialogs::DialogKind;
using platform::dialogs::DialogRequest;

std::optional<Linha_Mensagem> Linha_Do_Catalogo(std::uint16_t numero) {
    const auto catalogo = Catalogo_Mensagens();
    // The binary search relies on the catalogue being in number order. A missing number gives
    // nullopt instead of a neighbouring row.
    const auto linha =
        std::lower_bound(catalogo.begin(), catalogo.end(), numero,
                         [](const Linha_Mensagem& l, std::uint16_t n) { return l.numero < n; });
    if (linha == catalogo.end() || linha->numero != numero)
        return std::nullopt;
    return *linha;
}

std::optional<DialogRequest> Monta_Mensagem(std::uint16_t numero, const QString& extra) {
    const auto linha = Linha_Do_Catalogo(numero);
    if (!linha)
        return std::nullopt;
    const QString texto = QString::fromUtf16(linha->texto);
    DialogRequest pedido;
    switch (linha->composicao) {
    case Composicao_Mensagem::Texto_E_Extra:
        pedido.text = texto + extra;
        break;
    case Composicao_Mensagem::So_Extra:
        pedido.text = extra;
        break;
    case Composicao_Mensagem::Extra_E_Texto:
        pedido.text = extra + texto;
        break;
    case Composicao_Mensagem::Usuario_Texto_E_Extra:
        // The user's name comes first, straight before the catalogue text, with nothing in
        // between.
        pedido.text = Nme_Usu + texto + extra;
        break;
    case Composicao_Mensagem::Texto_Extra_E_Texto:
        pedido.text = texto + extra + QString::fromUtf16(linha->texto_final);
        break;
    }
    switch (linha->tipo) {
    case Tipo_Mensagem::Informacao:
        pedido.kind = DialogKind::Information;
        pedido.buttons = {Button::OK};
        pedido.defaultButton = Button::OK;
        break;
    case Tipo_Mensagem::Confirmacao:
    case Tipo_Mensagem::Confirmacao_Nao:
        pedido.kind = DialogKind::Confirmation;
        pedido.buttons = {Button::Yes, Button::No};
        // Confirmacao_Nao differs from Confirmacao only in making No the default button.
        pedido.defaultButton =
            linha->tipo == Tipo_Mensagem::Confirmacao_Nao ? Button::No : Button::Yes;
        break;
    case Tipo_Mensagem::Erro:
        pedido.kind = DialogKind::Error;
        pedido.buttons = {Button::OK};
        pedido.defaultButton = Button::OK;
        break;
    }
    return pedido;
}

std::uint16_t Mensagem(std::uint16_t numero, const QString& extra) {
    const auto pedido = Monta_Mensagem(numero, extra);
    // A number missing from the catalogue shows nothing and answers 0.
    if (!pedido)
        return 0;
    return static_cast<std::uint16_t>(platform::dialogs::Presenter().MessageDlg(*pedido));
}
