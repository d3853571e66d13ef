#pragma once

#include <QJsonValue>
#include <QMutex>
#include <QString>
#include <cstdint>
#include <memory>

// The application server's value object: what a reply carries back and a PUT or POST sends. Its
// JSON form is {"type":"TVob_Servidor","fields":{...}} with one field per member, by name.
struct TVob_Servidor {
    bool Erro = false; // the request failed
    QString Chv_1;     // the two key texts joined for a DELETE
    QString Chv_2;
    std::int32_t Cod = 0; // identity: Srv_Cod, Srv_Cpl, Nme_Usu, Srv_Aux
    QString Cpl;
    QString Usu;
    QString Aux;
    QString Pst; // the backup folder, in the reply to TCon_Srv_Funcoes/Pth_Pst

    bool operator==(const TVob_Servidor&) const = default;
};

// Turns value objects into JSON and back, and appends to log files, one caller at a time.
class TSessao_Critica {
public:
    QJsonValue VobToJson(const TVob_Servidor& pObject);
    // Refuses, with platform::Exception, anything but the JSON form above: another type, a field
    // of the wrong kind, a code outside 32 bits. Missing fields keep their defaults.
    std::unique_ptr<TVob_Servidor> JsonToVob(const QJsonValue& pJson_Value);
    // Appends pTexto and CR LF to the file pArquivo in the ANSI code page, creating it if needed.
    void GeraLog(const QString& pArquivo, const QString& pTexto);

private:
    QMutex FCritical;
};

// The one instance, created on first use and kept until the program ends.
TSessao_Critica& Obtem_Sessao_Critica();

QJsonValue VobToJson(const TVob_Servidor& pObject);
std::unique_ptr<TVob_Servidor> JsonToVob(const QJsonValue& pJson_Value);
