/*
 * Checks the shared helpers by what they return. The helpers covered are the character swaps used
 * in server paths and their inverse, list normalising and null marking, overlapping substring
 * counts, the JSON form of TVob_Servidor, the single-byte log writer and the reading of server
 * replies. The ServerReplies fixture calls Reinicia_Requisicao before and after each test, so a
 * Vob_Srv or other request state that Le_Resposta leaves behind cannot reach the next test. Table
 * rows put their input in the failure output so a failing row can be told apart.
 */
#include "platform/Exception.h"
#include "shared/Funcoes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ServerReplies : public ::testing::Test {
protected:
    void SetUp() override { Reinicia_Requisicao(); }
    void TearDown() override { Reinicia_Requisicao(); }
};

// Wraps a fields object in the envelope JsonToVob expects, so vobJson("{}") gives
// {"type":"TVob_Servidor","fields":{}}. The argument is pasted in as raw text, so it must already
// be valid JSON wherever success is expected.
QByteArray vobJson(const char* fields) {
    return QByteArray(R"({"type":"TVob_Servidor","fields":)") + fields + '}';
}

} // namespace

TEST(TextConversions, TrocaCaracteresBothWays) {
    struct Case {
        QString texto, modo, esperado;
    };
    // Mod_Trocar turns a backslash into ^, / into ~, % into ´, # into ` and ' into º, and
    // Mod_Devolver turns each back. That is why a ~ that was already in the caller's text also
    // comes back as /.
    const Case cases[] = {
        {"C:\\Dados/x%", Mod_Trocar, "C:^Dados~x´"},
        {"C:^Dados~x´", Mod_Devolver, "C:\\Dados/x%"},
        {"#'#'", Mod_Trocar, "`º`º"},
        {"`º", Mod_Devolver, "#'"},
        {"a~b", Mod_Devolver, "a/b"}, // a "~" of the caller's own comes back as "/"
        {"sem troca", Mod_Trocar, "sem troca"},
        {"", Mod_Devolver, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texto.toStdString() + " " + c.modo.toStdString());
        EXPECT_EQ(Troca_Caracteres(c.texto, c.modo), c.esperado);
    }
    // Texts that hold none of the replacement characters beforehand survive a round trip
    // unchanged, non-ASCII ones included.
    for (const QString& texto : {QStringLiteral("\\\\srv\\a/b/%20#1 'x'"), QStringLiteral("ção")})
        EXPECT_EQ(Troca_Caracteres(Troca_Caracteres(texto, Mod_Trocar), Mod_Devolver), texto);
    // The mode must match one of the two constants exactly; any other text raises a
    // platform::Exception that names the rejected mode.
    try {
        Troca_Caracteres("x", "trocar");
        ADD_FAILURE() << "a direction in the wrong case was accepted";
    } catch (const platform::Exception& erro) {
        EXPECT_EQ(erro.message(), QStringLiteral("Parâmetro Inválido: trocar"));
    }
}

TEST(TextConversions, NormalizaListaMarcaNuloContaOcorrencias) {
    // Each item that is empty or only spaces becomes '' and every other item is kept verbatim. A
    // lone "|" has two empty items, so it becomes ''|''. A tab is not a space, so "\t|b" is
    // unchanged.
    const std::pair<QString, QString> listas[] = {
        {"", ""},       {"a| |b", "a|''|b"}, {"a|", "a|''"},   {" ", "''"},
        {"|", "''|''"}, {" a |b", " a |b"},  {"\t|b", "\t|b"}, {"a|null", "a|null"},
    };
    for (const auto& [texto, esperado] : listas)
        EXPECT_EQ(Normaliza_Lista(texto), esperado) << texto.toStdString();

    struct Nulo {
        QString texto, lado, esperado;
    };
    // Only a whole text that is exactly lower-case null is touched. On the client side it gets a
    // trailing underscore, on the server side null_ goes back to null, and a side text that
    // matches neither constant yields an empty string.
    const Nulo nulos[] = {
        {"null", Lado_Cliente, "null_"}, {"a|null", Lado_Cliente, "a|null"},
        {"NULL", Lado_Cliente, "NULL"},  {"null_", Lado_Servidor, "null"},
        {"null", Lado_Servidor, "null"}, {"null", "cliente", ""},
    };
    for (const Nulo& n : nulos)
        EXPECT_EQ(Marca_Nulo(n.texto, n.lado), n.esperado)
            << n.texto.toStdString() << " " << n.lado.toStdString();

    EXPECT_EQ(Conta_Ocorrencias("aaaa", "aa"), 3); // overlapping occurrences count
    EXPECT_EQ(Conta_Ocorrencias("a|b||c", "|"), 3);
    EXPECT_EQ(Conta_Ocorrencias("", "|"), 0);
    // A pattern longer than the text finds nothing rather than failing.
    EXPECT_EQ(Conta_Ocorrencias("ab", "abc"), 0);
}

TEST(ValueObject, JsonRoundTripAndRefusals) {
    // Every field is set to a value other than its default, so the round trip checks each one. An
    // empty fields object yields a default TVob_Servidor.
    TVob_Servidor vob{true, "1", "2", -7, "cpl", "SUPORTE", "aux", "D:^Backup"};
    const QJsonValue json = VobToJson(vob);
    EXPECT_EQ(json.toObject().value("type").toString(), QStringLiteral("TVob_Servidor"));
    EXPECT_EQ(*JsonToVob(json), vob);
    EXPECT_EQ(*JsonToVob(QJsonDocument::fromJson(vobJson("{}")).object()), TVob_Servidor{});

    // The refusals are a non-object, a wrong type name, no fields member, a fractional Cod, a Cod
    // too large, a Cod given as a string, Erro given as a string and Pst given as a number. Each
    // one must raise platform::Exception.
    for (const QByteArray& refused :
         {QByteArray("[1]"), QByteArray(R"({"type":"Outro","fields":{}})"),
          QByteArray(R"({"type":"TVob_Servidor"})"), vobJson(R"({"Cod":1.5})"),
          vobJson(R"({"Cod":3000000000})"), vobJson(R"({"Cod":"1"})"),
          vobJson(R"({"Erro":"true"})"), vobJson(R"({"Pst":5})")}) {
        const QJsonDocument document = QJsonDocument::fromJson(refused);
        // QJsonDocument keeps arrays and objects apart, so the array case is passed on as an array
        // value rather than as an empty object.
        const QJsonValue value =
            document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        EXPECT_THROW(JsonToVob(value), platform::Exception) << refused.toStdString();
    }
}

// GeraLog writes each call as one line in a single-byte code page ending in CRLF. Here ç, ã and €
// become E7, E3 and 80, and ✓, which the page cannot hold, becomes ?. Two calls give two lines in
// order, so the file is appended to rather than rewritten.
TEST(ValueObject, GeraLogAppendsAnsiLines) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("log.txt");
    Obtem_Sessao_Critica().GeraLog(arquivo, QStringLiteral("Ação € ok"));
    Obtem_Sessao_Critica().GeraLog(arquivo, QStringLiteral("✓"));
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(lido.readAll(), QByteArray("A\xe7\xe3o \x80 ok\r\n?\r\n"));
    // A file in a folder that does not exist cannot be opened, and this surfaces as an exception.
    EXPECT_THROW(Obtem_Sessao_Critica().GeraLog(pasta.filePath("nao/existe.txt"), "x"),
                 platform::Exception);
}

// The reply's result is an array holding one array, and Le_Resposta hands back that inner array.
// Vob_Srv stays null unless the last element is a value object, and an empty inner array gives an
// empty result.
TEST_F(ServerReplies, LeRespostaTakesTheInnerArrayAndTheValueObject) {
    QJsonArray resultado;
    Le_Resposta(R"({"result":[["C:^Dados",1]]})", resultado);
    EXPECT_EQ(resultado, (QJsonArray{"C:^Dados", 1}));
    EXPECT_EQ(Vob_Srv, nullptr);

    Le_Resposta(R"({"result":[[1,)" + vobJson(R"({"Pst":"D:^Backup","Cod":7})") + "]]}", resultado);
    EXPECT_EQ(resultado.size(), 2);
    ASSERT_NE(Vob_Srv, nullptr);
    EXPECT_EQ(Vob_Srv->Pst, QStringLiteral("D:^Backup"));
    EXPECT_EQ(Vob_Srv->Cod, 7);

    Le_Resposta(R"({"result":[[]]})", resultado);
    EXPECT_TRUE(resultado.isEmpty());
}

// The object's first member in the order of the text, whatever its name; a value object is told
// by the characters 3 to 6 of the last element's JSON text alone.
TEST_F(ServerReplies, LeRespostaReadsTheFirstMemberOfTheTextAndTellsAValueObjectByItsText) {
    struct Case {
        QByteArray corpo;
        QJsonArray resultado;
        bool objeto_de_valor;
    };
    // The same TVob_Servidor object written with fields first does not have type at characters 3
    // to 6, so it is kept as plain data and Vob_Srv stays null.
    const Case cases[] = {
        {R"({"z":[["x"]],"a":[["errado"]]})", {"x"}, false},
        {R"({"result":[["x"]],"aviso":"y"})", {"x"}, false},
        {R"({"result":[[1,{"id":1,"type":"pedido"}]]})",
         {1, QJsonObject{{"id", 1}, {"type", "pedido"}}},
         false},
        {R"({"result":[[{"fields":{"Pst":"x"},"type":"TVob_Servidor"}]]})",
         {QJsonObject{{"fields", QJsonObject{{"Pst", "x"}}}, {"type", "TVob_Servidor"}}},
         false},
        {R"({"result":[[)" + vobJson(R"({"Pst":"x"})") + "]]}",
         {QJsonDocument::fromJson(vobJson(R"({"Pst":"x"})")).object()},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corpo.toStdString());
        // Reset for each row, because the fixture only clears Vob_Srv around the whole test.
        Vob_Srv.reset();
        QJsonArray resultado;
        Le_Resposta(c.corpo, resultado);
        EXPECT_EQ(resultado, c.resultado);
        EXPECT_EQ(Vob_Srv != nullptr, c.objeto_de_valor);
    }
}

TEST_F(ServerReplies, LeRespostaRefusesAnythingElse) {
    // The refused bodies are: empty, not an object, no member, unterminated, a result that is not
    // an array of arrays, trailing text, nesting deeper than the parser takes, and one byte over
    // Limite_Resposta.
    const QByteArray refused[] = {
        "",
        "null",
        "[]",
        "{}",
        R"({"result":[[1])",
        R"({"result":{}})",
        R"({"result":[]})",
        R"({"result":[1]})",
        R"({"result":[[1]]} trailing)",
        QByteArray(100000, '['),
        QByteArray(Limite_Resposta + 1, ' '),
    };
    for (const QByteArray& corpo : refused) {
        SCOPED_TRACE(corpo.left(40).toStdString());
        QJsonArray resultado;
        EXPECT_THROW(Le_Resposta(corpo, resultado), platform::Exception);
        // A refused body leaves the output array as it was.
        EXPECT_TRUE(resultado.isEmpty());
    }

    // An element whose text has "type" at 3 to 6 that is not a value object of a known class
    // fails after the result was read: the result stays.
    for (const QByteArray corpo :
         {R"({"result":[[1,{"type":"Outro"}]]})", R"({"result":[[1,"xtype"]]})"}) {
        SCOPED_TRACE(corpo.toStdString());
        QJsonArray resultado;
        EXPECT_THROW(Le_Resposta(corpo, resultado), platform::Exception);
        // The inner array is stored before the last element is checked, so both elements remain
        // after the throw.
        EXPECT_EQ(resultado.size(), 2);
    }
}
