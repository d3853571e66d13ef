/*
 * Drives Requisita_Servidor against a local HttpTestServer that demands a user and password, and
 * checks the exact path, method, headers and body of each request and the state left behind. The
 * fixture resets start-up and request state, points Srv_End at the server and sets Srv_Cam. Each
 * test then fills globals such as Srv_Par, Srv_Met, Srv_Cod and Vob_Srv before a call. After each
 * call the method is back to '/' and every parameter is empty. A failure gives an empty array,
 * sets Vob_Srv->Erro and describes itself in Des_Err.
 */
#include "base/Estado_Inicio.h"
#include "shared/Funcoes.h"
#include "tests/support/HttpTestServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

const QString Usuario = QStringLiteral("TALORIN");
const QString Senha = QStringLiteral("#[k4Rq71mZDe");

class ServerRequest : public ::testing::Test {
protected:
    void SetUp() override {
        Reinicia_Estado_Inicio();
        Reinicia_Requisicao();
        Srv_End = server.base();
        Srv_Cam = QStringLiteral("TCon_Srv_Funcoes/Pth_Pst");
    }
    void TearDown() override {
        Reinicia_Requisicao();
        // The timeout variable is cleared so that a short wait set by one test cannot reach the
        // next.
        qunsetenv("MANUTENCAO_SERVIDOR_TEMPO");
    }

    // The one request the server received.
    HttpTestServer::Request received() const {
        const auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1);
        return requests.value(0);
    }

    static void expectStateReset() {
        EXPECT_EQ(Srv_Met, u'/');
        for (const QString& parametro : Srv_Par)
            EXPECT_TRUE(parametro.isEmpty());
    }

    // The server demands the same user and password the requests send; a server with another
    // password refuses them (see the last test).
    HttpTestServer server{Usuario, Senha};
};

// A port on which nothing listens.
quint16 closedPort() {
    // listen() without a port lets the system pick a free one; once the probe is closed, a
    // connection to that port is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// A server whose queue of connections is full and never taken: a connection to it never
// completes, as with a server that does not answer at all.
class Unreachable {
public:
    Unreachable() {
        // With a backlog of zero, the one connection from filler_ takes the only slot. filler_
        // must therefore live as long as server_.
        server_.setListenBacklogSize(0);
        server_.listen(QHostAddress::LocalHost);
        filler_.connectToHost(QHostAddress::LocalHost, server_.serverPort());
        filler_.waitForConnected(5000);
    }
    QString base() const {
        return QStringLiteral("http://127.0.0.1:%1/rest/").arg(server_.serverPort());
    }

private:
    QTcpServer server_;
    QTcpSocket filler_;
};

} // namespace

TEST_F(ServerRequest, GetSendsTheExactAddressWithIdentityAndHeaders) {
    // With only the fourth parameter set, the address is the path, that parameter and a key of
    // four fields joined by |. An unset Srv_Cod gives 0, hence PST_BKP/0|||.
    Srv_Par[3] = QStringLiteral("PST_BKP");
    EXPECT_TRUE(Requisita_Servidor().isEmpty());
    const auto request = received();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, QStringLiteral("/rest/TCon_Srv_Funcoes/Pth_Pst/PST_BKP/0|||"));
    EXPECT_EQ(request.headers.value("accept"), "text");
    EXPECT_EQ(request.headers.value("accept-charset"), "utf-8");
    EXPECT_EQ(server.challenges(), 1); // the first try had no credentials
    EXPECT_EQ(Des_Err, QString());
    expectStateReset();
}

TEST_F(ServerRequest, ParametersFourAndFiveAreConvertedAndTheKeyKeepsTheirOrder) {
    Srv_Par[0] = QStringLiteral("um");
    Srv_Par[3] = QStringLiteral("C:\\Dados/x%? #'");
    Srv_Par[4] = QStringLiteral("null");
    Srv_Par[7] = QStringLiteral("oito");
    Srv_Cod = 7;
    Srv_Cpl = QStringLiteral("cpl");
    Nme_Usu = QStringLiteral("SUPORTE");
    Srv_Aux = QStringLiteral("aux");
    Requisita_Servidor();
    // The fourth parameter goes through Troca_Caracteres, and the fifth through Marca_Nulo with
    // the key Srv_Cod|Srv_Cpl|Nme_Usu|Srv_Aux joined on, which gives null_|7|cpl|SUPORTE|aux. When
    // the fifth is empty, the key stands as its own segment. Empty parameters between set ones add
    // nothing.
    EXPECT_EQ(received().path, QStringLiteral("/rest/TCon_Srv_Funcoes/Pth_Pst/um/C:^Dados~x´? "
                                              "`º/null_|7|cpl|SUPORTE|aux/oito"));
    expectStateReset();
}

TEST_F(ServerRequest, DigestAuthenticationIsAnsweredToo) {
    // A server that asks for Digest rather than Basic authentication is answered as well, and the
    // request still arrives exactly once.
    HttpTestServer digest(Usuario, Senha, HttpTestServer::Scheme::Digest);
    Srv_End = digest.base();
    Srv_Par[3] = QStringLiteral("PST_BKP");
    Requisita_Servidor();
    ASSERT_EQ(digest.requests().size(), 1);
    EXPECT_EQ(digest.requests()[0].path,
              QStringLiteral("/rest/TCon_Srv_Funcoes/Pth_Pst/PST_BKP/0|||"));
    EXPECT_EQ(Des_Err, QString());
}

TEST_F(ServerRequest, PutAndPostSendTheBodyArrayWithTheIdentity) {
    Srv_Env = QJsonArray{QJsonObject{{"x", 1}}};
    Vob_Srv = std::make_unique<TVob_Servidor>();
    Vob_Srv->Chv_1 = QStringLiteral("10");
    Srv_Cod = 3;
    Nme_Usu = QStringLiteral("SUPORTE");
    // '$' sends PUT and '%' sends POST. The path is Srv_Cam plus the sixth parameter only. The
    // body is Srv_Env with the value object appended, its Cod and Usu filled from Srv_Cod and
    // Nme_Usu.
    Srv_Met = u'$';
    Srv_Par[5] = QStringLiteral("Gravar");
    Requisita_Servidor();
    expectStateReset();
    Srv_Met = u'%';
    Srv_Par[5] = QStringLiteral("Incluir");
    Requisita_Servidor();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "PUT");
    EXPECT_EQ(requests[0].path, QStringLiteral("/rest/TCon_Srv_Funcoes/Pth_Pst/Gravar"));
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].path, QStringLiteral("/rest/TCon_Srv_Funcoes/Pth_Pst/Incluir"));
    TVob_Servidor enviado;
    enviado.Chv_1 = QStringLiteral("10");
    enviado.Cod = 3;
    enviado.Usu = QStringLiteral("SUPORTE");
    const QJsonValue vob = VobToJson(enviado);
    // The body array is the caller's: each request appends to it and none empties it.
    EXPECT_EQ(QJsonDocument::fromJson(requests[0].body).array(),
              (QJsonArray{QJsonObject{{"x", 1}}, vob}));
    EXPECT_EQ(QJsonDocument::fromJson(requests[1].body).array(),
              (QJsonArray{QJsonObject{{"x", 1}}, vob, vob}));
}

TEST_F(ServerRequest, DeleteBuildsItsKey) {
    Vob_Srv = std::make_unique<TVob_Servidor>();
    Vob_Srv->Chv_1 = QStringLiteral("10");
    Vob_Srv->Chv_2 = QStringLiteral("20");
    // '&' sends DELETE. The path is the sixth parameter, then Chv_1|Chv_2, then the converted
    // fourth parameter, then the key. In the second request the key joins the fifth parameter as
    // x|0|||.
    Srv_Met = u'&';
    Srv_Par[3] = QStringLiteral("A/B");
    Srv_Par[5] = QStringLiteral("Excluir");
    Requisita_Servidor();
    expectStateReset();

    Vob_Srv->Chv_2.clear(); // the keys count only with the second one
    Srv_Met = u'&';
    Srv_Par[3] = QStringLiteral("A/B");
    Srv_Par[4] = QStringLiteral("x");
    Srv_Par[5] = QStringLiteral("Excluir");
    Requisita_Servidor();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].method, "DELETE");
    EXPECT_EQ(requests[0].path,
              QStringLiteral("/rest/TCon_Srv_Funcoes/Pth_Pst/Excluir/10|20/A~B/0|||"));
    EXPECT_EQ(requests[1].path,
              QStringLiteral("/rest/TCon_Srv_Funcoes/Pth_Pst/Excluir/A~B/x|0|||"));
}

TEST_F(ServerRequest, ReplyWithAValueObjectBecomesVobSrv) {
    // A reply whose last element is a value object replaces Vob_Srv, and its Erro flag stays
    // false.
    server.answer(
        {200, R"({"result":[["x",{"type":"TVob_Servidor","fields":{"Pst":"D:^Backup"}}]]})"});
    const QJsonArray resultado = Requisita_Servidor();
    EXPECT_EQ(resultado.size(), 2);
    ASSERT_NE(Vob_Srv, nullptr);
    EXPECT_EQ(Vob_Srv->Pst, QStringLiteral("D:^Backup"));
    EXPECT_FALSE(Vob_Srv->Erro);
}

TEST_F(ServerRequest, FailuresAnswerAnEmptyArrayTheErrorFlagAndTheirText) {
    struct Case {
        const char* name;
        HttpTestServer::Reply reply;
        std::function<void()> prepare;
        QString error; // Des_Err starts with it
        bool sent = true;
        QString ending = {}; // and ends with it
    };
    const Unreachable unreachable;
    const Case cases[] = {
        {"refused",
         {},
         [] { Srv_End = QStringLiteral("http://127.0.0.1:%1/rest/").arg(closedPort()); },
         "Servidor Vindara não encontrado!",
         false,
         "não encontrado!"},
        {"malformed JSON",
         {200, R"({"result":[[1])"},
         [] {},
         "Resposta do servidor inválida: ",
         true},
        // What the server said of its failure stays in the text.
        {"HTTP 500",
         {500, R"({"error":"falhou"})"},
         [] {},
         R"(HTTP 500 Internal Server Error: {"error":"falhou"})",
         true},
        // The constant alone, without the method.
        {"invalid method",
         {},
         [] { Srv_Met = u'X'; },
         "Parâmetro Inválido: ",
         false,
         "Parâmetro Inválido: "},
        {"no answer",
         {200, {}, true},
         [] { qputenv("MANUTENCAO_SERVIDOR_TEMPO", "300"); },
         "Sem resposta de http://127.0.0.1:",
         true,
         " em 300 ms"},
        // The configured wait holds for the connection too, which is a failure to connect.
        {"connection never completes",
         {},
         [&unreachable] {
             qputenv("MANUTENCAO_SERVIDOR_TEMPO", "300");
             Srv_End = unreachable.base();
         },
         "Servidor Vindara não encontrado!",
         false,
         "não encontrado!"},
        {"enormous reply",
         {200, QByteArray(Limite_Resposta + 1, ' ')},
         [] {},
         "A resposta de http://127.0.0.1:",
         true,
         " passa de 16777216 bytes"},
        {"invalid timeout setting",
         {},
         [] { qputenv("MANUTENCAO_SERVIDOR_TEMPO", "dez"); },
         "MANUTENCAO_SERVIDOR_TEMPO inválido: 'dez'",
         false},
        {"invalid address",
         {},
         [] { Srv_End = QStringLiteral("nada"); },
         "Endereço do servidor inválido: nada",
         false},
    };
    // Each row starts from the fixture server with no timeout setting, a fresh Vob_Srv and every
    // parameter set to p. prepare then changes one thing, and sent says whether the server should
    // see a request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = server.requests().size();
        Srv_End = server.base();
        qunsetenv("MANUTENCAO_SERVIDOR_TEMPO");
        server.answer(c.reply);
        Vob_Srv = std::make_unique<TVob_Servidor>();
        Srv_Par.fill(QStringLiteral("p"));
        c.prepare();
        EXPECT_TRUE(Requisita_Servidor().isEmpty());
        EXPECT_TRUE(Vob_Srv->Erro);
        EXPECT_TRUE(Des_Err.startsWith(c.error) && Des_Err.endsWith(c.ending))
            << Des_Err.toStdString();
        // Counting from before keeps the requests of earlier rows out of this check.
        EXPECT_EQ(server.requests().size() - before, c.sent ? 1 : 0);
        expectStateReset();
    }
}

TEST_F(ServerRequest, RefusedCredentialsGiveHttp401) {
    HttpTestServer other(Usuario, QStringLiteral("outra"));
    Srv_End = other.base();
    Vob_Srv = std::make_unique<TVob_Servidor>();
    Srv_Par.fill(QStringLiteral("p"));
    // Neither try is accepted, so the server records no request and Des_Err holds only the status
    // line.
    EXPECT_TRUE(Requisita_Servidor().isEmpty());
    EXPECT_TRUE(Vob_Srv->Erro);
    EXPECT_EQ(Des_Err, QStringLiteral("HTTP 401 Unauthorized"));
    EXPECT_TRUE(other.requests().isEmpty());
    EXPECT_EQ(other.challenges(), 2); // once unauthenticated, once refused, never again
    expectStateReset();
}
