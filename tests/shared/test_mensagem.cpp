/*
 * Checks that Mensagem shows exactly one information box with only an OK button for any number
 * that has a row, with the extra text placed after the row's own text. A number without a row gets
 * no box and the answer 0. In every other case Mensagem returns whatever answer ScriptedDialogs is
 * scripted to give.
 */
#include "shared/Mensagem.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

using platform::dialogs::Button;
using platform::dialogs::DialogKind;

TEST(Mensagem, RowsOfTheStartUpAndTheRun) {
    struct Case {
        std::uint16_t number;
        QString extra;
        QString text;
    };
    // Extra text for the rows that end in an error description; row 239 shows the extra text
    // alone.
    const QString x = QStringLiteral("\r\nDESCRIÇÃO DO ERRO:\r\nX");
    const Case cases[] = {
        {239, QStringLiteral("SEQUÊNCIA X"), QStringLiteral("SEQUÊNCIA X")},
        {253, x,
         QStringLiteral("Não é permitido Incluir/Alterar/Excluir\r\n\r\nCaso seja necessário,\r\n"
                        "entre em contato com a Vindara\r\n") +
             x},
        {261, QString(), QStringLiteral("Operação realizada com sucesso!\r\n")},
        {265, x, QStringLiteral("Não foi possível realizar esta operação!\r\n") + x},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        EXPECT_EQ(Mensagem(c.number, c.extra), 1) << c.number;
        ASSERT_EQ(dialogs.shown.size(), 1);
        const auto& request = dialogs.shown[0].request;
        EXPECT_EQ(request.text, c.text) << c.number;
        EXPECT_EQ(request.kind, DialogKind::Information);
        EXPECT_EQ(request.buttons, QVector<Button>{Button::OK});
        EXPECT_EQ(request.defaultButton, Button::OK);
    }
}

TEST(Mensagem, NumberWithoutRowShowsNothingAndAnswersZero) {
    ScriptedDialogs dialogs;
    for (std::uint16_t number : {0, 100, 238, 424, 463, 65535})
        EXPECT_EQ(Mensagem(number, QStringLiteral("x")), 0) << number;
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST(Mensagem, AnswersTheChosenButton) {
    ScriptedDialogs dialogs;
    // Mensagem returns this scripted answer, so callers see the chosen button's code rather than a
    // fixed 1.
    dialogs.answers = {7};
    EXPECT_EQ(Mensagem(265, {}), 7);
}
