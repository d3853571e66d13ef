/*
 * Writes Portuguese captions and button labels into the process-wide standard dialog texts. Each
 * entry is indexed by its DialogKind or Button value cast to int. The ampersand marks the next
 * letter as the button's keyboard mnemonic.
 */
#include "shared/Traducao.h"

#include "platform/dialogs/Dialogs.h"

void Instala_Traducao() {
    using platform::dialogs::Button;
    using platform::dialogs::DialogKind;
    // A reference, so the writes below change the shared table that every later dialog reads.
    auto& textos = platform::dialogs::StandardTexts();
    const auto legenda = [&](DialogKind kind, const QString& texto) {
        textos.captions[static_cast<int>(kind)] = texto;
    };
    const auto botao = [&](Button button, const QString& texto) {
        textos.buttons[static_cast<int>(button)] = texto;
    };
    legenda(DialogKind::Warning, QStringLiteral("Atenção"));
    legenda(DialogKind::Error, QStringLiteral("Erro"));
    legenda(DialogKind::Information, QStringLiteral("Informação"));
    legenda(DialogKind::Confirmation, QStringLiteral("Confirmar"));
    botao(Button::Yes, QStringLiteral("&Sim"));
    botao(Button::No, QStringLiteral("&Não"));
    botao(Button::OK, QStringLiteral("OK"));
    botao(Button::Cancel, QStringLiteral("Cancelar"));
    botao(Button::Abort, QStringLiteral("&Abortar"));
    botao(Button::Retry, QStringLiteral("&Retry"));
    botao(Button::Ignore, QStringLiteral("&Ignorar"));
    botao(Button::All, QStringLiteral("&Todos"));
    botao(Button::NoToAll, QStringLiteral("&Não para Todos"));
    botao(Button::YesToAll, QStringLiteral("Sim para &Todos"));
    botao(Button::Close, QStringLiteral("&Fechar"));
}
