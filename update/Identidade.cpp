/*
 * Holds the installation's identity and data version as process-wide globals, filled by start-up
 * reads and checked before a run. Le_Empresa reads branch 1 of FIL into Ide_Emp, and
 * Le_Versao_Dados deciphers CFG.VER_DAD into Ver_Dad_Atu; both go through dados.fdqry_Funcao.
 * Verifica_Sequencia compares Ver_Dad_Atu with the plan's fixed version or with Ver_Dad_Fut, so it
 * must follow Le_Versao_Dados. Grava_Versao writes an enciphered version back through
 * fdqry_Atualiza, and Reinicia_Identidade returns the three globals to their starting values.
 */
#include "update/Identidade.h"

#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "base/Sql.h"
#include "platform/Exception.h"
#include "platform/db/Backend.h"
#include "platform/db/DatabaseError.h"
#include "shared/Criptografa.h"
#include "update/Atualizacao.h"
#include "update/Plano_Atualizacao.h"

TVindara Ide_Emp{};
int Ver_Dad_Atu = 0;
bool Atu_Fora_Seq = false;

// Gives the same values as the definitions above, so a second start-up begins as if nothing had
// been read.
void Reinicia_Identidade() {
    Ide_Emp = TVindara{};
    Ver_Dad_Atu = 0;
    Atu_Fora_Seq = false;
}

// Any text that is not a base-10 int fails, the empty string and out-of-range values too: "12"
// gives 12, "12a" throws.
int StrToInt(const QString& texto) {
    bool ok = false;
    const int valor = texto.toInt(&ok, 10);
    if (!ok)
        throw platform::ConvertError(
            QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return valor;
}

namespace {

// The first table read is missing where the connection names no schema and the login's own is
// not the ERP's: said so, rather than the database's bare "relation does not exist".
[[noreturn]] void Recusa_Sem_Esquema(platform::db::Connection& conexao,
                                     const platform::db::DatabaseError& erro) {
    // Every other error goes on unchanged: a different kind, a connection that names a Schema, or
    // a backend that does not read one.
    if (erro.kind() != platform::db::ErrorKind::NoSuchObject ||
        !conexao.Param(QStringLiteral("Schema")).isEmpty() || !conexao.backend().ReadsSchema())
        throw erro;
    // With no user name in the parameters the message speaks of the login instead.
    const QString usuario = conexao.Param(QStringLiteral("User_Name"));
    throw platform::db::DatabaseError(
        QStringLiteral("A conexão não indica o esquema (Schema=), e o esquema do próprio usuário "
                       "%1 não tem as tabelas do ERP: a tabela FIL não existe nele")
            .arg(usuario.isEmpty() ? QStringLiteral("do login") : usuario),
        erro.kind());
}

} // namespace

void Le_Empresa(Tdm& dados) {
    auto& q = dados.fdqry_Funcao;
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("select NME, SGL from FIL where COD = 1"));
    try {
        q.Open();
    } catch (const platform::db::DatabaseError& erro) {
        // Recusa_Sem_Esquema never returns, so a failed open never reaches the field read below.
        Recusa_Sem_Esquema(dados.FDConnection, erro);
    }
    Ide_Emp = StrToTVindara(q.FieldByName(QStringLiteral("NME")).AsString());
}

// A version that does not decipher names where it came from and what it held: the conversion's
// own message says neither.
void Le_Versao_Dados(Tdm& dados) {
    auto& q = dados.fdqry_Funcao;
    q.SQL().Clear();
    q.SQL().Add(QStringLiteral("select VER_DAD as VER_DAD_ATU from CFG"));
    q.Open();
    const QString cifrada = q.FieldByName(QStringLiteral("VER_DAD_ATU")).AsString();
    try {
        // Only a conversion error is rewrapped, with the stored cipher text and the inner message;
        // any other failure from deciphering passes as it came.
        Ver_Dad_Atu = StrToInt(Criptografa(QStringLiteral("D"), cifrada, Chave));
    } catch (const platform::ConvertError& erro) {
        throw platform::ConvertError(
            QStringLiteral("A versão de dados em CFG.VER_DAD não pôde ser decifrada: '%1' (%2)")
                .arg(cifrada, erro.message()));
    }
}

bool Verifica_Sequencia(const Plano_Atualizacao& plano) {
    int versao_a_rodar = 0;
    // With a fixed version, any other current version is out of sequence, on a support machine as
    // well, and that fixed number is the one to run.
    if (plano.versao_fixa) {
        Atu_Fora_Seq = Ver_Dad_Atu != plano.numero_versao_fixa;
        versao_a_rodar = plano.numero_versao_fixa;
    } else {
        // A support machine may run any update on any version.
        Atu_Fora_Seq = Ver_Dad_Atu != Ver_Dad_Fut - 1 && !Maq_Sup;
        versao_a_rodar = Ver_Dad_Atu + 1;
    }
    // Des_Err is written only when out of sequence; a check that passes leaves it as it was.
    if (Atu_Fora_Seq)
        Des_Err = QStringLiteral("DESCRIÇÃO DO ERRO:\r\n\r\nTela de Manutenção:\r\n\r\n"
                                 "Atualização fora de sequencia!\r\nRode a Atualização ") +
                  QString::number(versao_a_rodar);
    return Atu_Fora_Seq;
}

void Grava_Versao(Tdm& dados, const QString& versao) {
    auto& q = dados.fdqry_Atualiza;
    q.SQL().Clear();
    // The update has no where clause, so every CFG row gets the version.
    q.SQL().Add(QStringLiteral("update CFG set VER_DAD = ") +
                Aspas(Criptografa(QStringLiteral("C"), versao, Chave)));
    q.ExecSQL();
}
