#include "platform/Exception.h"
#include "shared/Criptografa.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

QString C(const QString& texto, const QString& chave = Chave) {
    return Criptografa(QStringLiteral("C"), texto, chave);
}

QString D(const QString& texto, const QString& chave = Chave) {
    return Criptografa(QStringLiteral("D"), texto, chave);
}

QString Todos_Os_Codigos(char16_t de, char16_t ate) {
    QString texto;
    for (char16_t c = de; c <= ate; ++c)
        texto += QChar(c);
    return texto;
}

} // namespace

TEST(Criptografa, ActionsAndTexts) {
    struct Case {
        const char* acao;
        QString texto;
        QString esperado;
    };
    const Case cases[] = {
        // blank texts give nothing in either direction
        {"C", QString(), QString()},
        {"D", QString(), QString()},
        {"C", QStringLiteral("   "), QString()},
        {"D", QStringLiteral("   "), QString()},
        // only upper-case C and D are actions
        {"c", QStringLiteral("1"), QString()},
        {"d", QStringLiteral("4D3C"), QString()},
        {"X", QStringLiteral("1"), QString()},
        {"", QStringLiteral("1"), QString()},
        {"CD", QStringLiteral("1"), QString()},
        // known forms: each character is one more pair after the start offset 4D
        {"C", QStringLiteral("1"), QStringLiteral("4D3C")},
        {"C", QStringLiteral("2024"), QStringLiteral("4D3D084219")},
        {"D", QStringLiteral("4D3D084219"), QStringLiteral("2024")},
        {"D", QStringLiteral("4d3d084219"), QStringLiteral("2024")},
        // the 8th and 9th characters start the key over
        {"C", QStringLiteral("123456789"), QStringLiteral("4D3C0B461526283E3408")},
        {"D", QStringLiteral("4D3C0B461526283E3408"), QStringLiteral("123456789")},
        // spaces inside a text that is not blank are ordinary characters
        {"C", QStringLiteral("1 2"), QStringLiteral("4D3C3913")},
        {"D", QStringLiteral("4D3C3913"), QStringLiteral("1 2")},
        {"C", QStringLiteral(" 5"), QStringLiteral("4D2F01")},
        // an odd last digit is never read...
        {"D", QStringLiteral("4D3C0"), QStringLiteral("1")},
        {"D", QStringLiteral("4D3D0842190"), QStringLiteral("2024")},
        // ...except in a text of three: the one pass reads the third digit alone (3 ^ 'B' = 65,
        // below the offset 77, so 65 + 255 - 77)
        {"D", QStringLiteral("4D3"), QString(QChar(243))},
        // the start offset is read from the text, not assumed
        {"D", QStringLiteral("100350"), QStringLiteral("12")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Criptografa(QString::fromLatin1(c.acao), c.texto, Chave), c.esperado)
            << c.acao << " " << c.texto.toStdString();
}

TEST(Criptografa, FormIsUpperCaseHexPairsAfter4D) {
    for (const QString& texto :
         {QStringLiteral("7"), QStringLiteral("123456789012"), Todos_Os_Codigos(1, 255)}) {
        const QString forma = C(texto);
        EXPECT_EQ(forma.size(), 2 * texto.size() + 2);
        EXPECT_TRUE(forma.startsWith(QStringLiteral("4D")));
        for (QChar c : forma)
            EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))
                << forma.toStdString();
    }
}

TEST(Criptografa, KeyIsUsedCyclically) {
    const QString oito = QStringLiteral("98765432");
    // A key of eight whose last character is the first: the same form only if the 8th character
    // went back to the first.
    EXPECT_EQ(C(oito), C(oito, QStringLiteral("BexoltaB")));
    EXPECT_NE(C(oito), C(oito, QStringLiteral("BexoltaC")));
    EXPECT_EQ(C(oito.left(7)), C(oito.left(7), QStringLiteral("BexoltaC")));
}

TEST(Criptografa, EveryCodeFrom1To255ComesBack) {
    // Each code first and after itself; the trailing 1 keeps two spaces from being blank.
    for (char16_t codigo = 1; codigo <= 255; ++codigo) {
        const QString texto = QString(QChar(codigo)) + QChar(codigo) + u'1';
        EXPECT_EQ(D(C(texto)), texto) << int(codigo);
    }
    const QString todos = Todos_Os_Codigos(1, 255);
    EXPECT_EQ(D(C(todos)), todos);
    const QString outra_chave = QStringLiteral("\u00ff\u0001z");
    EXPECT_EQ(D(C(todos, outra_chave), outra_chave), todos);
}

TEST(Criptografa, CodeZeroComesBackAs255) {
    const QString texto = QStringLiteral("1") + QChar(0) + QStringLiteral("2");
    EXPECT_EQ(D(C(texto)), QStringLiteral("1") + QChar(255) + QStringLiteral("2"));
}

// Found by fuzzing: (255 + 255) mod 255 is 0, so after the pair FF both 0 and 255 come back as 0.
// The stored form is kept as it is; version numbers are digits and never meet either code.
TEST(Criptografa, AfterThePairFFCodes0And255ComeBackAs0) {
    const QString p = QStringLiteral("p"); // enciphers to FF with the key's first character
    ASSERT_EQ(C(p), QStringLiteral("4DFF"));
    EXPECT_EQ(D(C(p + QChar(255))), p + QChar(0));
    EXPECT_EQ(D(C(p + QChar(0))), p + QChar(0));
    EXPECT_EQ(D(C(p + QStringLiteral("15"))), p + QStringLiteral("15"));
}

TEST(Criptografa, PairThatIsNoIntegerRaisesTheConversionError) {
    struct Case {
        QString texto;
        QString mensagem;
    };
    const Case cases[] = {
        {QStringLiteral("4DZZ"), QStringLiteral("'$ZZ' is not a valid integer value")},
        {QStringLiteral("XY3C"), QStringLiteral("'$XY' is not a valid integer value")},
        {QStringLiteral("4D3C G"), QStringLiteral("'$ G' is not a valid integer value")},
        {QStringLiteral("4D3CG1"), QStringLiteral("'$G1' is not a valid integer value")},
        {QStringLiteral("4D3C") + QChar(0x0100) + u'1',
         QStringLiteral("'$") + QChar(0x0100) + QStringLiteral("1' is not a valid integer value")},
        // one or two characters: the first pass reads the empty pair behind them
        {QStringLiteral("4D"), QStringLiteral("'$' is not a valid integer value")},
        {QStringLiteral("7"), QStringLiteral("'$' is not a valid integer value")},
        {QStringLiteral(" Q"), QStringLiteral("'$ Q' is not a valid integer value")},
    };
    for (const Case& c : cases) {
        try {
            D(c.texto);
            ADD_FAILURE() << "no error for " << c.texto.toStdString();
        } catch (const platform::ConvertError& e) {
            EXPECT_EQ(e.message(), c.mensagem) << c.texto.toStdString();
        }
    }
}

TEST(Criptografa, CodesAbove255AreRefused) {
    const QString erro = QStringLiteral("Parâmetro - Criptografa: 'Parâmetro Inválido: '");
    const QString chave_larga = QStringLiteral("Bexolt") + QChar(0x0100);
    const std::function<QString()> chamadas[] = {
        [] { return C(QStringLiteral("12") + QChar(0x20AC)); },
        [] { return C(QString(QChar(0x0100))); },
        [&] { return C(QStringLiteral("12"), chave_larga); },
        [&] { return D(QStringLiteral("4D3C"), chave_larga); },
        [] { return C(QStringLiteral("12"), QString()); },
    };
    for (const auto& chamada : chamadas) {
        try {
            chamada();
            ADD_FAILURE() << "no error";
        } catch (const platform::ConvertError&) {
            ADD_FAILURE() << "the cipher's parameters are no conversion";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.message(), erro);
        }
    }
    // A blank text or an unknown action still gives nothing before the parameters are looked at.
    EXPECT_EQ(C(QStringLiteral("  "), chave_larga), QString());
    EXPECT_EQ(Criptografa(QStringLiteral("c"), QString(QChar(0x0100)), Chave), QString());
}

TEST(Criptografa, TiraEspacosRemovesOnlySpaces) {
    EXPECT_EQ(Tira_Espacos(QStringLiteral(" 1 2\t3\r\n ")), QStringLiteral("12\t3\r\n"));
    EXPECT_EQ(Tira_Espacos(QStringLiteral("   ")), QString());
    EXPECT_EQ(Tira_Espacos(QStringLiteral("1\u00a02")), QStringLiteral("1\u00a02"));
}
