/*
 * Holds the character helpers and the request path to the application server over shared global
 * state. A caller fills the Srv_ globals, and Requisita_Servidor passes them to Envia. Envia
 * encodes parameters 4 and 5, builds a GET, PUT, POST or DELETE from Srv_Met, sends it, and hands
 * the body to Le_Resposta. Le_Resposta parses it with nlohmann ordered_json, converts it to Qt
 * JSON, and may replace Vob_Srv. After each request only the method and the parameters are reset;
 * Srv_Cam, the identity, Srv_Env and Vob_Srv stay until Reinicia_Requisicao.
 */
#include "shared/Funcoes.h"

#include "base/Estado_Inicio.h"
#include "platform/Exception.h"
#include "platform/net/HttpClient.h"
#include "shared/Configuracao.h"
#include "shared/Criptografa.h"
#include "shared/Vindara.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

const QString Mod_Trocar = QStringLiteral("Trocar");
const QString Mod_Devolver = QStringLiteral("Devolver");
const QString Lado_Cliente = QStringLiteral("Cliente");
const QString Lado_Servidor = QStringLiteral("Servidor");
const QString Sis_Manutencao = QStringLiteral("Manutenção");
const QString Sis_Vindara = QStringLiteral("Vindara");

QChar Srv_Met = u'/';
// Read from the environment during static initialisation, and again by Reinicia_Requisicao.
QString Srv_End = Endereco_Servidor();
QString Srv_Cam;
std::array<QString, 8> Srv_Par;
std::int32_t Srv_Cod = 0;
QString Srv_Cpl;
QString Srv_Aux;
QJsonArray Srv_Env;
std::unique_ptr<TVob_Servidor> Vob_Srv;

void Reinicia_Requisicao() {
    Srv_Met = u'/';
    Srv_End = Endereco_Servidor();
    Srv_Cam.clear();
    Srv_Par.fill({});
    Srv_Cod = 0;
    Srv_Cpl.clear();
    Srv_Aux.clear();
    Srv_Env = {};
    Vob_Srv.reset();
}

QString Troca_Caracteres(const QString& texto, const QString& modo) {
    static const std::array<std::pair<QString, QString>, 5> pares{{
        {QStringLiteral("/"), QStringLiteral("~")},
        {QStringLiteral("\\"), QStringLiteral("^")},
        {QStringLiteral("%"), QStringLiteral("´")},
        {QStringLiteral("#"), QStringLiteral("`")},
        {QStringLiteral("'"), QStringLiteral("º")},
    }};
    const bool trocar = modo == Mod_Trocar;
    if (!trocar && modo != Mod_Devolver)
        throw platform::Exception(Msg_Par_Inv + modo);
    QString resultado = texto;
    // Each pair is replaced over the whole text in turn. Trocar turns "C:\a/b" into "C:^a~b", and
    // Devolver turns each substitute back into its original.
    for (const auto& [original, substituto] : pares)
        trocar ? resultado.replace(original, substituto) : resultado.replace(substituto, original);
    return resultado;
}

QString Normaliza_Lista(const QString& texto) {
    if (texto.isEmpty())
        return texto;
    // Blank means empty after removing spaces. "a| |b" gives "a|''|b" and "a||" gives "a|''|''",
    // while a wholly empty text comes back unchanged.
    QStringList itens = texto.split(u'|');
    for (QString& item : itens)
        if (Tira_Espacos(item).isEmpty())
            item = QStringLiteral("''");
    return itens.join(u'|');
}

QString Marca_Nulo(const QString& texto, const QString& lado) {
    if (lado == Lado_Cliente)
        return texto == QLatin1String("null") ? QStringLiteral("null_") : texto;
    if (lado == Lado_Servidor)
        return texto == QLatin1String("null_") ? QStringLiteral("null") : texto;
    // Any side other than the two known ones gives an empty text.
    return {};
}

int Conta_Ocorrencias(const QString& texto, const QString& parte) {
    int ocorrencias = 0;
    // Each starting position is tested, so "aaa" holds "aa" twice, and an empty parte counts every
    // position of texto.
    for (qsizetype posicao = 0; posicao < texto.size(); ++posicao)
        if (QStringView(texto).mid(posicao).startsWith(parte))
            ++ocorrencias;
    return ocorrencias;
}

namespace {

// Deeper than this, a reply is refused before it is read whole.
constexpr int Profundidade_Maxima = 1000;

using Json = nlohmann::ordered_json;

QJsonValue Para_Qt(const Json& valor) {
    switch (valor.type()) {
    case Json::value_t::boolean:
        return valor.get<bool>();
    case Json::value_t::number_integer:
        return static_cast<qint64>(valor.get<std::int64_t>());
    case Json::value_t::number_unsigned: {
        const auto numero = valor.get<std::uint64_t>();
        // Values above the qint64 maximum become double, which keeps only about 15 to 17
        // significant digits.
        return numero <= std::uint64_t(std::numeric_limits<qint64>::max())
                   ? QJsonValue(static_cast<qint64>(numero))
                   : QJsonValue(static_cast<double>(numero));
    }
    case Json::value_t::number_float:
        return valor.get<double>();
    case Json::value_t::string:
        return QString::fromStdString(valor.get_ref<const std::string&>());
    case Json::value_t::array: {
        QJsonArray lista;
        for (const Json& elemento : valor)
            lista.append(Para_Qt(elemento));
        return lista;
    }
    case Json::value_t::object: {
        QJsonObject objeto;
        for (const auto& [nome, membro] : valor.items())
            objeto.insert(QString::fromStdString(nome), Para_Qt(membro));
        return objeto;
    }
    default:
        // JSON null, and any other type not listed above, becomes Qt null.
        return QJsonValue::Null;
    }
}

} // namespace

void Le_Resposta(const QByteArray& corpo, QJsonArray& resultado) {
    // Checked before parsing, so an oversized body is never handed to the parser.
    if (corpo.size() > Limite_Resposta)
        throw platform::Exception(
            QStringLiteral("Resposta do servidor maior que %1 bytes").arg(Limite_Resposta));
    // The reply's members are read in the order of its text, which a map by name would lose.
    Json documento;
    try {
        documento = Json::parse(
            corpo.begin(), corpo.end(), [](int profundidade, Json::parse_event_t, Json&) {
                // The callback's exception is not a Json::exception, so the catch below lets it
                // pass through unchanged.
                if (profundidade > Profundidade_Maxima)
                    throw platform::Exception(
                        QStringLiteral("Resposta do servidor inválida: mais de %1 níveis")
                            .arg(Profundidade_Maxima));
                return true;
            });
    } catch (const Json::exception& erro) {
        // "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
        QString motivo = QString::fromUtf8(erro.what());
        // Removes the bracketed prefix of the library's message, as in the example above, keeping
        // only the position and the reason.
        motivo.remove(QRegularExpression(QStringLiteral("^\\[[^]]*\\] *")));
        throw platform::Exception(QStringLiteral("Resposta do servidor inválida: ") + motivo);
    }
    // In an ordered_json object, front() is the first member in text order, whatever its name.
    const Json* membro = documento.is_object() && !documento.empty() ? &documento.front() : nullptr;
    if (!membro || !membro->is_array() || membro->empty() || !membro->front().is_array())
        throw platform::Exception(
            QStringLiteral("Resposta do servidor fora da forma {\"result\":[[...]]}"));
    const Json& lido = membro->front();
    // Assigned before the value-object check, so the caller keeps the array even if JsonToVob then
    // throws.
    resultado = Para_Qt(lido).toArray();
    if (lido.empty())
        return;
    // A value object marshalled by the server's platform: its JSON text begins {"type".
    const std::string texto = lido.back().dump();
    // Looks at the first 32 characters of the compact dump and takes characters 2 to 5, so
    // {"type":... matches right after the opening {".
    if (QString::fromUtf8(texto.data(), std::min<qsizetype>(texto.size(), 32)).mid(2, 4) ==
        QLatin1String("type"))
        Vob_Srv = JsonToVob(resultado.last());
}

namespace {

// "|"-joined identity that GET and DELETE add to parameter 5.
void Acrescenta_Identidade(QString& parametro) {
    if (!parametro.isEmpty())
        parametro += u'|';
    // Parameter "" becomes "Cod|Cpl|user|Aux"; parameter "x" becomes "x|Cod|Cpl|user|Aux".
    parametro += QString::number(Srv_Cod) + u'|' + Srv_Cpl + u'|' + Nme_Usu + u'|' + Srv_Aux;
}

// The address with every character of the method path and its arguments conveyed as it stands:
// only "/" separates segments.
QUrl Endereco(const QString& caminho) {
    // Every character except "/" is percent-encoded, so "|" and spaces reach the server intact.
    // Srv_End itself is appended as it stands.
    QUrl url(Srv_End + QString::fromLatin1(QUrl::toPercentEncoding(caminho, "/")));
    // An empty or scheme-less Srv_End gives a relative URL and is refused here, before sending.
    if (!url.isValid() || url.isRelative())
        throw platform::Exception(QStringLiteral("Endereço do servidor inválido: ") + Srv_End);
    return url;
}

// Steps 2 to 5 of a request: whatever they read lands in resultado, even when they then fail.
void Envia(QJsonArray& resultado) {
    // Parameters 4 and 5 (indexes 3 and 4) are rewritten in place. This happens before the
    // identity is added to parameter 5, so the "|" separators of the identity are not normalised.
    for (const int dado : {3, 4})
        Srv_Par[dado] =
            Marca_Nulo(Normaliza_Lista(Troca_Caracteres(Srv_Par[dado], Mod_Trocar)), Lado_Cliente);

    platform::net::HttpRequest pedido;
    pedido.headers = {{"Accept", "text"}, {"Accept-Charset", "utf-8"}};
    // Reads its environment setting here; a bad value throws inside Envia, and Requisita_Servidor
    // catches it.
    pedido.timeoutMs = Tempo_Resposta_Servidor();
    pedido.user = QStringLiteral("TALORIN");
    pedido.password = QStringLiteral("#[k4Rq71mZDe");
    pedido.maxReplyBytes = Limite_Resposta;

    switch (Srv_Met.unicode()) {
    case u'$':
    case u'%': {
        // A missing value object is created empty, its identity fields are overwritten, and it
        // goes out as the last element of the body.
        if (!Vob_Srv)
            Vob_Srv = std::make_unique<TVob_Servidor>();
        Vob_Srv->Cod = Srv_Cod;
        Vob_Srv->Cpl = Srv_Cpl;
        Vob_Srv->Usu = Nme_Usu;
        Vob_Srv->Aux = Srv_Aux;
        Srv_Env.append(VobToJson(*Vob_Srv));
        pedido.method = Srv_Met == u'$' ? "PUT" : "POST";
        pedido.body = QJsonDocument(Srv_Env).toJson(QJsonDocument::Compact);
        // PUT and POST put only parameter 6 (index 5) in the path; the rest travels in the body.
        pedido.url = Endereco(Srv_Cam + u'/' + Srv_Par[5]);
        break;
    }
    case u'&': {
        Acrescenta_Identidade(Srv_Par[4]);
        QString chave;
        if (Vob_Srv && !Vob_Srv->Chv_2.isEmpty())
            chave = Vob_Srv->Chv_1 + u'|' + Vob_Srv->Chv_2;
        for (const QString& parametro : {Srv_Par[3], Srv_Par[4]}) {
            if (!chave.isEmpty())
                chave += u'/';
            chave += parametro;
        }
        pedido.method = "DELETE";
        pedido.url = Endereco(Srv_Cam + u'/' + Srv_Par[5] + u'/' + chave);
        break;
    }
    case u'/': {
        Acrescenta_Identidade(Srv_Par[4]);
        QStringList chave;
        // Empty parameters are skipped, so later ones move up in the path. Parameter 5 is never
        // empty here because it always carries the identity.
        for (const QString& parametro : Srv_Par)
            if (!parametro.isEmpty())
                chave.append(parametro);
        pedido.method = "GET";
        pedido.url = Endereco(Srv_Cam + u'/' + chave.join(u'/'));
        break;
    }
    default:
        throw platform::Exception(Msg_Par_Inv);
    }

    Le_Resposta(platform::net::Send(pedido), resultado);
}

} // namespace

QJsonArray Requisita_Servidor() {
    QJsonArray resultado;
    try {
        Envia(resultado);
        // Cleared only after a full success, so a failure at any step leaves its own text.
        Des_Err.clear();
    } catch (const std::exception& erro) {
        if (Vob_Srv)
            Vob_Srv->Erro = true;
        // Only a network error that reports a failed connection gets the fixed text; every other
        // failure keeps its own message.
        const auto* rede = dynamic_cast<const platform::net::NetworkError*>(&erro);
        Des_Err = rede && rede->ConnectFailed() ? QStringLiteral("Servidor Vindara não encontrado!")
                                                : platform::MessageOf(erro);
    }
    // Done on both paths, so the next caller starts from GET with empty parameters.
    Srv_Met = u'/';
    Srv_Par.fill({});
    return resultado;
}
