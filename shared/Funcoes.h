#pragma once

#include "shared/Sessao_Critica.h"

#include <QByteArray>
#include <QChar>
#include <QJsonArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

// Directions of Troca_Caracteres, sides of Marca_Nulo.
extern const QString Mod_Trocar;
extern const QString Mod_Devolver;
extern const QString Lado_Cliente;
extern const QString Lado_Servidor;

// The calling systems that Gera_Backup_Restore knows.
extern const QString Sis_Manutencao;
extern const QString Sis_Vindara;

// Trocar hides the characters a URL path cannot carry (/ \ % # ') behind ~ ^ ´ ` º; Devolver
// brings them back. Any other direction throws platform::Exception.
QString Troca_Caracteres(const QString& texto, const QString& modo);
// Every blank item of a "|" list becomes '' so that no item is lost on the way.
QString Normaliza_Lista(const QString& texto);
// The whole text "null" travels as "null_" from the client and is given back by the server side.
QString Marca_Nulo(const QString& texto, const QString& lado);
// Occurrences of parte in texto, overlapping ones included.
int Conta_Ocorrencias(const QString& texto, const QString& parte);

// The request state: filled by the caller, consumed by Requisita_Servidor.
extern QChar Srv_Met;                  // "/" GET, "$" PUT, "%" POST, "&" DELETE
extern QString Srv_End;                // the server's REST address (Endereco_Servidor at start)
extern QString Srv_Cam;                // class and method, "TCon_Srv_Funcoes/Pth_Pst"
extern std::array<QString, 8> Srv_Par; // parameters 1 to 8: Srv_Par[0] is parameter 1
extern std::int32_t Srv_Cod;           // identity sent with every request, with Nme_Usu
extern QString Srv_Cpl;
extern QString Srv_Aux;
extern QJsonArray Srv_Env;                     // body of PUT and POST
extern std::unique_ptr<TVob_Servidor> Vob_Srv; // the last value object, when there is one

// Back to the state the program starts with.
void Reinicia_Requisicao();

// The longest reply body read from the server; a longer one is an error.
constexpr qint64 Limite_Resposta = 16 * 1024 * 1024;

// Calls the server method Srv_Cam with the request state and answers the array it returned. It
// never throws: on failure it answers what it had (usually an empty array), sets Vob_Srv's error
// flag and leaves the error's text in Des_Err, "Servidor Vindara não encontrado!" for any failure
// to connect (no such host, a refusal, a connection that never completes); a success empties
// Des_Err. Always ends with Srv_Met back at "/" and the eight parameters empty.
QJsonArray Requisita_Servidor();

// Reads a reply body of the form {"result":[[...]]} into resultado: the first array of the object's
// first member, in the order of the text, whatever its name. When the JSON text of its last element
// has "type" at characters 3 to 6 ({"type"...), Vob_Srv becomes that value object. Throws
// platform::Exception on anything else, resultado then holding what was read before the failure.
void Le_Resposta(const QByteArray& corpo, QJsonArray& resultado);
