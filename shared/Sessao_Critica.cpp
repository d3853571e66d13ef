/*
 * Converts TVob_Servidor values to and from the {"type":"TVob_Servidor","fields":{...}} JSON
 * envelope, and appends lines to log files. Each of these runs under the one mutex of
 * TSessao_Critica, and the free VobToJson and JsonToVob go through the single instance from
 * Obtem_Sessao_Critica, so all callers share that lock. JsonToVob checks the envelope in order: a
 * JSON object, then the exact type tag, then a "fields" object. Only then does it read each member
 * through le, which either fills the member, leaves it at its default, or throws through recusa.
 */
#include "shared/Sessao_Critica.h"

#include "platform/Exception.h"
#include "platform/os/AnsiText.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <limits>
#include <type_traits>

namespace {

// The tag VobToJson writes and JsonToVob demands, compared exactly.
const QString Tipo_Vob = QStringLiteral("TVob_Servidor");

// Every refusal is a platform::Exception carrying this prefix and then the reason, so callers
// catch one kind of error for every malformed reply.
[[noreturn]] void recusa(const QString& motivo) {
    throw platform::Exception(QStringLiteral("Objeto inválido na resposta do servidor: ") + motivo);
}

// A missing field keeps the member's default; a field of another kind is refused.
template <typename Membro>
void le(const QJsonObject& campos, const QString& nome, Membro& destino) {
    // Only a key that is absent comes back undefined and keeps destino's default. An explicit JSON
    // null is not undefined, so for each member kind it is refused below as the wrong kind.
    const QJsonValue valor = campos.value(nome);
    if (valor.isUndefined())
        return;
    if constexpr (std::is_same_v<Membro, bool>) {
        if (!valor.isBool())
            recusa(QStringLiteral("o campo %1 não é um booleano").arg(nome));
        destino = valor.toBool();
    } else if constexpr (std::is_same_v<Membro, QString>) {
        if (!valor.isString())
            recusa(QStringLiteral("o campo %1 não é um texto").arg(nome));
        destino = valor.toString();
    } else {
        // bool, QString and std::int32_t are the only member kinds read, so any other
        // instantiation fails to compile.
        static_assert(std::is_same_v<Membro, std::int32_t>);
        const double numero = valor.toDouble();
        constexpr double menor = std::numeric_limits<std::int32_t>::min();
        constexpr double maior = std::numeric_limits<std::int32_t>::max();
        if (!valor.isDouble() || !(numero >= menor && numero <= maior) ||
            numero != static_cast<std::int32_t>(numero))
            recusa(QStringLiteral("o campo %1 não é um inteiro de 32 bits").arg(nome));
        destino = static_cast<std::int32_t>(numero);
    }
}

} // namespace

QJsonValue TSessao_Critica::VobToJson(const TVob_Servidor& pObject) {
    // Held for the whole build, so a conversion never overlaps another conversion or a GeraLog.
    QMutexLocker trava(&FCritical);
    const QJsonObject campos{
        {QStringLiteral("Erro"), pObject.Erro},   {QStringLiteral("Chv_1"), pObject.Chv_1},
        {QStringLiteral("Chv_2"), pObject.Chv_2}, {QStringLiteral("Cod"), pObject.Cod},
        {QStringLiteral("Cpl"), pObject.Cpl},     {QStringLiteral("Usu"), pObject.Usu},
        {QStringLiteral("Aux"), pObject.Aux},     {QStringLiteral("Pst"), pObject.Pst},
    };
    // The envelope that JsonToVob expects back: the tag under "type", the members under "fields".
    return QJsonObject{{QStringLiteral("type"), Tipo_Vob}, {QStringLiteral("fields"), campos}};
}

std::unique_ptr<TVob_Servidor> TSessao_Critica::JsonToVob(const QJsonValue& pJson_Value) {
    QMutexLocker trava(&FCritical);
    if (!pJson_Value.isObject())
        recusa(QStringLiteral("não é um objeto JSON"));
    const QJsonObject objeto = pJson_Value.toObject();
    const QJsonValue tipo = objeto.value(QStringLiteral("type"));
    // A missing or non-text "type" cannot equal the tag, so it is refused as an unknown type.
    if (tipo.toString() != Tipo_Vob)
        recusa(QStringLiteral("tipo desconhecido"));
    const QJsonValue campos = objeto.value(QStringLiteral("fields"));
    if (!campos.isObject())
        recusa(QStringLiteral("sem campos"));
    const QJsonObject c = campos.toObject();
    // Starts from the defaults (false, 0, empty texts) so absent fields keep them. If le throws,
    // the unique_ptr frees the partly filled object.
    auto vob = std::make_unique<TVob_Servidor>();
    le(c, QStringLiteral("Erro"), vob->Erro);
    le(c, QStringLiteral("Chv_1"), vob->Chv_1);
    le(c, QStringLiteral("Chv_2"), vob->Chv_2);
    le(c, QStringLiteral("Cod"), vob->Cod);
    le(c, QStringLiteral("Cpl"), vob->Cpl);
    le(c, QStringLiteral("Usu"), vob->Usu);
    le(c, QStringLiteral("Aux"), vob->Aux);
    le(c, QStringLiteral("Pst"), vob->Pst);
    return vob;
}

void TSessao_Critica::GeraLog(const QString& pArquivo, const QString& pTexto) {
    QMutexLocker trava(&FCritical);
    // Under the lock, two callers' appends never run at the same time.
    platform::os::AppendAnsiLine(pArquivo, pTexto);
}

TSessao_Critica& Obtem_Sessao_Critica() {
    // A function-local static is built once on first call, safely even when threads race to it,
    // and lives until the program ends.
    static TSessao_Critica sessao;
    return sessao;
}

QJsonValue VobToJson(const TVob_Servidor& pObject) {
    // Goes through the shared instance, so it takes the same lock as the member calls.
    return Obtem_Sessao_Critica().VobToJson(pObject);
}

std::unique_ptr<TVob_Servidor> JsonToVob(const QJsonValue& pJson_Value) {
    return Obtem_Sessao_Critica().JsonToVob(pJson_Value);
}
