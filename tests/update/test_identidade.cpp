/*
 * Checks, through global state, how Verifica_Sequencia judges a run's sequence from the plan's
 * fixed-version flag, the support-machine flag and the current and future data versions. It also
 * checks that StrToInt accepts only whole decimal numbers.
 */
#include "base/Estado_Inicio.h"
#include "platform/Exception.h"
#include "update/Atualizacao.h"
#include "update/Identidade.h"
#include "update/Plano_Atualizacao.h"

#include <gtest/gtest.h>

TEST(Verifica_Sequencia, CustomerSupportAndFixedVersion) {
    struct Case {
        bool fixa;
        bool suporte;
        int futura;
        int atual;
        bool fora;
        int a_rodar; // the version the error text names
    };
    // Without a fixed version, current must be future - 1, and the error names current + 1 (14
    // gives 15, 16 gives 17). A support machine skips that check. Fixed cases name 15, and support
    // does not exempt them.
    const Case cases[] = {
        {false, false, 16, 14, true, 15}, {false, false, 16, 15, false, 0},
        {false, false, 16, 16, true, 17}, {false, true, 16, 14, false, 0},
        {false, true, 16, 15, false, 0},  {true, false, 16, 14, true, 15},
        {true, false, 16, 16, true, 15},  {true, true, 16, 14, true, 15},
        {true, false, 99, 15, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fixa << c.suporte << " " << c.futura << " " << c.atual);
        Reinicia_Estado_Inicio();
        Reinicia_Identidade();
        Plano_Atualizacao plano;
        plano.versao_fixa = c.fixa;
        Maq_Sup = c.suporte;
        Ver_Dad_Fut = c.futura;
        Ver_Dad_Atu = c.atual;
        // Kept when in sequence, and replaced rather than appended to when out of sequence.
        Des_Err = QStringLiteral("anterior");
        EXPECT_EQ(Verifica_Sequencia(plano), c.fora);
        EXPECT_EQ(Atu_Fora_Seq, c.fora);
        if (c.fora)
            EXPECT_EQ(Des_Err,
                      QStringLiteral("DESCRIÇÃO DO ERRO:\r\n\r\nTela de Manutenção:\r\n\r\n"
                                     "Atualização fora de sequencia!\r\nRode a "
                                     "Atualização ") +
                          QString::number(c.a_rodar));
        else
            EXPECT_EQ(Des_Err, QStringLiteral("anterior"));
    }
    Reinicia_Estado_Inicio();
    Reinicia_Identidade();
    Reinicia_Estado_Atualizacao();
}

TEST(StrToInt, DecimalWholeNumbersOnly) {
    EXPECT_EQ(StrToInt("15"), 15);
    EXPECT_EQ(StrToInt("-3"), -3);
    // Empty text, trailing letters, a decimal point and an overflowing value each throw, with the
    // text quoted in the message.
    for (const char* text : {"", "1a", "15.0", "99999999999"}) {
        try {
            StrToInt(QString::fromLatin1(text));
            ADD_FAILURE() << text;
        } catch (const platform::ConvertError& error) {
            EXPECT_EQ(error.message(),
                      QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
    }
}
