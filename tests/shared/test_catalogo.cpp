/*
 * Checks the message catalogue from three sides: its rows with their numbers, kinds and ways of
 * composing text; the kind, caption, buttons and default answer that Mensagem asks for; and the
 * final text Monta_Mensagem builds from a row and the extra text. ScriptedDialogs records each
 * request. Building one per case gives that case its own record and, in the last check of the
 * second test, a scripted answer.
 */
#include "base/Estado_Inicio.h"
#include "shared/Catalogo_Mensagens.h"
#include "tests/support/ScriptedDialogs.h"

#include <QSet>
#include <gtest/gtest.h>

using platform::dialogs::Button;
using platform::dialogs::DialogKind;
using platform::dialogs::StandardTexts;

namespace {

const QString CRLF = QStringLiteral("\r\n");

} // namespace

TEST(Catalogo, RowsNumbersKindsAndCompositions) {
    const auto catalogo = Catalogo_Mensagens();
    // Rows run without gaps from 239 to 462 except 424: that is 224 numbers less one, hence 223
    // rows and a final counter of 463.
    ASSERT_EQ(catalogo.size(), 223u);
    const QSet<int> confirmacao{241, 248, 250, 252, 274, 290, 291, 292, 319, 335,
                                340, 345, 349, 358, 387, 389, 391, 393, 403, 427,
                                429, 432, 445, 451, 452, 453, 455, 459, 460};
    int esperado = 239;
    for (const Linha_Mensagem& linha : catalogo) {
        if (esperado == 424) // the one number of the range without a row
            ++esperado;
        ASSERT_EQ(linha.numero, esperado);
        ++esperado;

        const int n = linha.numero;
        // Only 240 is an error, and only 242 a confirmation whose default is No; the listed
        // numbers are confirmations, and every other row is information.
        const Tipo_Mensagem tipo = n == 240                  ? Tipo_Mensagem::Erro
                                   : n == 242                ? Tipo_Mensagem::Confirmacao_Nao
                                   : confirmacao.contains(n) ? Tipo_Mensagem::Confirmacao
                                                             : Tipo_Mensagem::Informacao;
        EXPECT_EQ(linha.tipo, tipo) << n;

        Composicao_Mensagem composicao = Composicao_Mensagem::Texto_E_Extra;
        // Rows up to 242 have no text of their own and show only the extra text. 345 is the one
        // row with text after the extra, which is why only it has texto_final.
        if (n <= 242)
            composicao = Composicao_Mensagem::So_Extra;
        else if (n == 259 || n == 260 || n == 439)
            composicao = Composicao_Mensagem::Extra_E_Texto;
        else if (n == 300 || n == 307)
            composicao = Composicao_Mensagem::Usuario_Texto_E_Extra;
        else if (n == 345)
            composicao = Composicao_Mensagem::Texto_Extra_E_Texto;
        EXPECT_EQ(linha.composicao, composicao) << n;
        EXPECT_EQ(QStringView(linha.texto).isEmpty(), n <= 242) << n;
        EXPECT_EQ(QStringView(linha.texto_final).isEmpty(), n != 345) << n;
    }
    EXPECT_EQ(esperado, 463);
}

TEST(Catalogo, KindsCaptionsAndButtons) {
    struct Case {
        std::uint16_t numero;
        DialogKind kind;
        QString caption;
        QStringList botoes;
        Button padrao;
        std::uint16_t resposta; // of the default button
    };
    const QStringList ok{QStringLiteral("OK")};
    const QStringList sim_nao{QStringLiteral("&Sim"), QStringLiteral("&Não")};
    const Case cases[] = {
        {240, DialogKind::Error, QStringLiteral("Erro"), ok, Button::OK, 1},
        {241, DialogKind::Confirmation, QStringLiteral("Confirmar"), sim_nao, Button::Yes, 6},
        {242, DialogKind::Confirmation, QStringLiteral("Confirmar"), sim_nao, Button::No, 7},
        {250, DialogKind::Confirmation, QStringLiteral("Confirmar"), sim_nao, Button::Yes, 6},
        {243, DialogKind::Information, QStringLiteral("Informação"), ok, Button::OK, 1},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        // With no scripted answer, the default button's answer comes back: 1 for OK, 6 for Yes, 7
        // for No.
        EXPECT_EQ(Mensagem(c.numero, QStringLiteral("X")), c.resposta) << c.numero;
        ASSERT_EQ(dialogs.shown.size(), 1);
        const auto& pedido = dialogs.shown[0].request;
        EXPECT_EQ(pedido.kind, c.kind) << c.numero;
        EXPECT_EQ(StandardTexts().caption(pedido.kind), c.caption) << c.numero;
        QStringList botoes;
        for (Button b : pedido.buttons)
            botoes.append(StandardTexts().button(b));
        EXPECT_EQ(botoes, c.botoes) << c.numero;
        EXPECT_EQ(pedido.defaultButton, c.padrao) << c.numero;
    }
    ScriptedDialogs dialogs;
    // A scripted answer overrides the default, so 241, whose default is Yes, can still return 7.
    dialogs.answers = {7};
    EXPECT_EQ(Mensagem(241, QStringLiteral("X")), 7);
}

TEST(Catalogo, RowTextThenExtra) {
    struct Case {
        std::uint16_t numero;
        QString texto;
    };
    // The extra text is appended straight after the row's text. A row ending in a line break
    // therefore puts it on a new line, and one ending without continues the same line.
    const Case cases[] = {
        {240, QStringLiteral("X")},
        {242, QStringLiteral("X")},
        {243, QStringLiteral("Não existe relatório disponível!\r\nX")},
        {264,
         QStringLiteral("Quantidade digitada deve ser \r\nmaior ou igual a quantidade lida!\r\nX")},
        // nothing of its own but a line break: the extra text starts on the second line
        {275, QStringLiteral("\r\nX")},
        {451, QStringLiteral("\r\nX")},
        // no line break at the end: the extra text continues the line
        {321, QStringLiteral("Pedido deve ser do tipo = X")},
        {442, QStringLiteral("Hora inicial maior que hora final.X")},
        {378, QStringLiteral("Etiqueta com qualidade \"Indústria\"!\r\nX")},
        {462,
         QStringLiteral("ALERTA DE PEDIDOS EM ABERTO!\r\n\r\nPor favor, verifique no relatório "
                        "de pedidos que há pedidos em aberto ou fechados e não quitados.\r\nX")},
    };
    for (const Case& c : cases) {
        const auto pedido = Monta_Mensagem(c.numero, QStringLiteral("X"));
        ASSERT_TRUE(pedido.has_value()) << c.numero;
        EXPECT_EQ(pedido->text, c.texto) << c.numero;
    }
}

TEST(Catalogo, ComposedRows) {
    // Nme_Usu is global, so it is saved here and restored at the end for the tests that follow.
    const QString antes = Nme_Usu;
    const QString x = QStringLiteral("DETALHE");
    // Each composition runs with an empty and a non-empty user name. Rows 300 and 307 put the name
    // at the very start, so an empty one leaves the text beginning with a comma.
    for (const QString& usuario : {QString(), QStringLiteral("SUPORTE")}) {
        Nme_Usu = usuario;
        const std::pair<std::uint16_t, QString> cases[] = {
            {259, x + CRLF + CRLF + QStringLiteral("constante na Etiqueta é") + CRLF +
                      QStringLiteral("diferente do que foi informado!")},
            {260, x + CRLF + CRLF + QStringLiteral("constante no Romaneio é") + CRLF +
                      QStringLiteral("diferente do que foi informado!")},
            {300, usuario + QStringLiteral(", ATENÇÃO: ") + CRLF + x},
            {307, usuario +
                      QStringLiteral(", você não tem permissão para selecionar esse relatório.") +
                      CRLF + CRLF +
                      QStringLiteral("Favor entrar em contato como o Administrador do Sistema.") +
                      CRLF + x},
            {345, QStringLiteral("Valor digitado fora do intervalo permitido!\r\n\r\n") + x + CRLF +
                      CRLF + QStringLiteral("Permanece o valor digitado?")},
            {439, x + CRLF + CRLF + QStringLiteral("Reduza o período ou altere alguns filtros.")},
        };
        for (const auto& [numero, texto] : cases) {
            ScriptedDialogs dialogs;
            Mensagem(numero, x);
            ASSERT_EQ(dialogs.shown.size(), 1);
            EXPECT_EQ(dialogs.shown[0].request.text, texto)
                << numero << " with '" << usuario.toStdString() << "'";
        }
    }
    Nme_Usu.clear();
    EXPECT_TRUE(Monta_Mensagem(300, x)->text.startsWith(QStringLiteral(", ATENÇÃO: ")));
    Nme_Usu = antes;
}
