// Any reply body from the application server: read as the request reads it, and any JSON value as
// a value object. Either the result or a refusal; a value object that is accepted comes back from
// its JSON form unchanged.

#include "fuzz/Fuzz.h"
#include "platform/Exception.h"
#include "shared/Funcoes.h"

#include <QJsonDocument>
#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray corpo(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Reinicia_Requisicao();
    QJsonArray resultado;
    try {
        Le_Resposta(corpo, resultado);
    } catch (const platform::Exception&) {
    }
    const QJsonDocument documento = QJsonDocument::fromJson(corpo);
    const QJsonValue valor =
        documento.isArray() ? QJsonValue(documento.array()) : QJsonValue(documento.object());
    try {
        const auto objeto = JsonToVob(valor);
        Requires(*JsonToVob(VobToJson(*objeto)) == *objeto,
                 "an accepted value object comes back from its JSON form unchanged");
    } catch (const platform::Exception&) {
    }
    return 0;
}
