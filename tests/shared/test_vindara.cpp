/*
 * Checks the two-way mapping between TVindara ordinals and their texts. Every row of
 * Tabela_Vindara must convert both ways, and no two rows may share a text. Known ordinals must
 * give exactly their text, including ordinal 1, whose text is empty. Any text or ordinal outside
 * the table raises a platform::Exception whose message names the function that refused it.
 */
#include "platform/Exception.h"
#include "shared/Vindara.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(Vindara, EveryIdentifierConvertsBothWays) {
    const auto tabela = Tabela_Vindara();
    EXPECT_EQ(tabela.size(), 182u);
    QSet<QString> textos;
    for (const Linha_Vindara& linha : tabela) {
        const QString texto = QString::fromUtf16(linha.texto);
        // Ordinals run up to 681 with gaps, so the 182 rows cover only part of the range 0 to 681.
        // A duplicate text would leave StrToTVindara without a single answer.
        EXPECT_LE(linha.ordinal, 681);
        EXPECT_FALSE(textos.contains(texto)) << texto.toStdString();
        textos.insert(texto);
        EXPECT_EQ(TVindaraToStr(TVindara(linha.ordinal)), texto) << linha.ordinal;
        EXPECT_EQ(StrToTVindara(texto), TVindara(linha.ordinal)) << texto.toStdString();
    }
}

TEST(Vindara, KnownIdentifiers) {
    struct Case {
        std::uint16_t ordinal;
        QString texto;
    };
    const Case cases[] = {
        {0, QStringLiteral("Nda")},           {1, QString()},
        {2, QStringLiteral("Vindara")},       {8, QStringLiteral("Servidor")},
        {37, QStringLiteral("Alterar")},      {38, QStringLiteral("Excluir")},
        {46, QStringLiteral("Homologação")},  {199, QStringLiteral("Pomar")},
        {226, QStringLiteral("Alteração")},   {227, QStringLiteral("Exclusão")},
        {474, QStringLiteral("ratDesconto")}, {537, QStringLiteral("cds_Nfe_Aut_Xml")},
        {681, QStringLiteral("Nota")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TVindaraToStr(TVindara(c.ordinal)), c.texto) << c.ordinal;
        EXPECT_EQ(StrToTVindara(c.texto), TVindara(c.ordinal)) << c.ordinal;
    }
    // The installation with the second backup share is one of the 24 customer installations.
    EXPECT_EQ(static_cast<int>(Instalacao_Dois_Backups), 24);
    EXPECT_FALSE(TVindaraToStr(Instalacao_Dois_Backups).isEmpty());
}

TEST(Vindara, TextOutsideTheTableIsRefused) {
    // Matching is exact: a change of case, surrounding spaces or missing accents all miss the
    // table, and a blank text is not the empty text of ordinal 1.
    for (const QString& texto :
         {QStringLiteral("nda"), QStringLiteral("NDA"), QStringLiteral("Nda "),
          QStringLiteral(" Nda"), QStringLiteral("Homologacao"), QStringLiteral("HOMOLOGAÇÃO"),
          QStringLiteral(" ")}) {
        try {
            StrToTVindara(texto);
            ADD_FAILURE() << "no error for '" << texto.toStdString() << "'";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Parâmetro - StrToTVindara: 'Parâmetro Inválido: '"));
        }
    }
}

TEST(Vindara, OrdinalWithoutTextIsRefused) {
    // Gaps inside the table, 682 just past its end and the largest uint16 all lack a text.
    for (std::uint16_t ordinal : {7, 9, 10, 41, 197, 682, 65535}) {
        try {
            TVindaraToStr(TVindara(ordinal));
            ADD_FAILURE() << "no error for " << ordinal;
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Parâmetro - TVindaraToStr: 'Parâmetro Inválido: '"));
        }
    }
}
