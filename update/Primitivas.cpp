/*
 * Checks and changes an Oracle schema for the update steps by joining the given names into
 * statements. Checks and changes both run on fdqry_Funcao. temLinhas leaves that query open on its
 * result, and Existe_Campo and Confere_Compilacao then walk it. Any other check or change made
 * before they finish reading replaces that result. Names are joined in as they are; only the
 * values compared against the data dictionary go through Aspas.
 */
#include "update/Primitivas.h"

#include "base/Data_Module.h"
#include "base/Sql.h"
#include "platform/db/DryRun.h"
#include "platform/db/StatementKind.h"

#include <QStringList>

// Replaces the shared query's text and opens it, leaving it on its first row for the caller to
// read on; true when there is at least one row.
bool Primitivas::temLinhas(const QString& consulta) {
    auto& q = dados.fdqry_Funcao;
    q.SQL().Clear();
    q.SQL().Add(consulta);
    q.Open();
    return !q.IsEmpty();
}

// For statements that return no rows; it replaces whatever result fdqry_Funcao held open.
void Primitivas::executa(const QString& comando) {
    auto& q = dados.fdqry_Funcao;
    q.SQL().Clear();
    q.SQL().Add(comando);
    q.ExecSQL();
}

// USER_TABLES holds only the connected user's tables, under upper-case names; the comparison is
// exact, so a lower-case name is never found.
bool Primitivas::Existe_Tabela(const QString& tabela) {
    return temLinhas(QStringLiteral("select TABLE_NAME from USER_TABLES where TABLE_NAME = ") +
                     Aspas(tabela));
}

// The column is compared here, exactly, not in the statement.
bool Primitivas::Existe_Campo(const QString& tabela, const QString& campo) {
    auto& q = dados.fdqry_Funcao;
    // The result is ignored: an empty column list simply ends the loop below at once.
    temLinhas(QStringLiteral("select COLUMN_NAME from USER_TAB_COLUMNS where TABLE_NAME = ") +
              Aspas(tabela));
    // QString's == is case-sensitive, so "codigo" does not match a column named CODIGO.
    for (; !q.Eof(); q.Next())
        if (q.FieldByName(QStringLiteral("COLUMN_NAME")).AsString() == campo)
            return true;
    return false;
}

// Any constraint on the table counts, of whatever type or name, not only T_PK.
bool Primitivas::Existe_Chave(const QString& tabela) {
    return temLinhas(
        QStringLiteral("select CONSTRAINT_NAME from USER_CONSTRAINTS where TABLE_NAME = ") +
        Aspas(tabela));
}

// Any index on the table counts, whatever its name.
bool Primitivas::Existe_Indice(const QString& tabela) {
    return temLinhas(QStringLiteral("select INDEX_NAME from USER_INDEXES where TABLE_NAME = ") +
                     Aspas(tabela));
}

bool Primitivas::Existe_Sequencia(const QString& sequencia) {
    return temLinhas(
        QStringLiteral("select SEQUENCE_NAME from USER_SEQUENCES where SEQUENCE_NAME = ") +
        Aspas(sequencia));
}

// campos goes inside the parentheses as given: for "CLIENTE" and "COD NUMBER(6), NOME
// VARCHAR2(40)" it runs "create table CLIENTE (COD NUMBER(6), NOME VARCHAR2(40))".
void Primitivas::Cria_Tabela(const QString& tabela, const QString& campos) {
    executa(QStringLiteral("create table ") + tabela + QStringLiteral(" (") + campos + u')');
}

void Primitivas::Exclui_Tabela(const QString& tabela) {
    // Oracle's purge drops the table without keeping it in the recycle bin.
    executa(QStringLiteral("drop table ") + tabela + QStringLiteral(" purge"));
}

void Primitivas::Renomeia_Tabela(const QString& antigo, const QString& novo) {
    // Oracle's rename statement; Renomeia_Sequencia sends the same text for sequences.
    executa(QStringLiteral("rename ") + antigo + QStringLiteral(" to ") + novo);
}

void Primitivas::Cria_Chave(const QString& tabela, const QString& chave) {
    // The constraint is always named after the table: CLIENTE with key "COD, LOJA" gives "alter
    // table CLIENTE add constraint CLIENTE_PK  primary key (COD, LOJA)".
    executa(QStringLiteral("alter table ") + tabela + QStringLiteral(" add constraint ") + tabela +
            QStringLiteral("_PK ") + QStringLiteral(" primary key ") + u'(' + chave + u')');
}

// The key's index normally goes with the constraint; any index left makes it drop T_PK too.
void Primitivas::Exclui_Chave(const QString& tabela) {
    // Uses the same T_PK name that Cria_Chave gives, so it only removes keys created that way.
    executa(QStringLiteral("alter table ") + tabela + QStringLiteral(" drop constraint ") + tabela +
            QStringLiteral("_PK "));
    if (Existe_Indice(tabela))
        executa(QStringLiteral("drop index ") + tabela + QStringLiteral("_PK "));
}

void Primitivas::Exclui_Sequencia(const QString& sequencia) {
    executa(QStringLiteral("drop sequence ") + sequencia);
}

void Primitivas::Renomeia_Sequencia(const QString& antigo, const QString& novo) {
    executa(QStringLiteral("rename ") + antigo + QStringLiteral(" to ") + novo);
}

void Primitivas::Renomeia_Campo(const QString& tabela, const QString& antigo, const QString& novo) {
    executa(QStringLiteral("alter table ") + tabela + QStringLiteral(" rename column ") + antigo +
            QStringLiteral(" to ") + novo);
}

void Primitivas::Exclui_Campo(const QString& tabela, const QString& campo) {
    executa(QStringLiteral("alter table ") + tabela + QStringLiteral(" drop column ") + campo);
}

// Runs on fdqry_Atualiza, so an open result on fdqry_Funcao is left intact; the text is sent
// exactly as given.
void Primitivas::Executa_SQL(const QString& comando) {
    auto& q = dados.fdqry_Atualiza;
    q.SQL().Clear();
    q.SQL().Add(comando);
    q.ExecSQL();
}

// A statement the dry run did not send created nothing to look at.
void Primitivas::Confere_Compilacao(const QString& comando) {
    // Empty for a statement that creates no stored program or view, which then needs no check.
    const auto objeto = platform::db::CompiledObjectOf(comando);
    if (!objeto)
        return;
    // dryRun() is tested for null, so outside a dry run the check always goes on.
    if (const auto* simulacao = dados.FDConnection.dryRun();
        simulacao && simulacao->Withholds(comando))
        return;
    auto& q = dados.fdqry_Funcao;
    // Only rows with ATTRIBUTE 'ERROR' are read, so warnings are left out; the order follows the
    // source: line, then column, then Oracle's sequence.
    temLinhas(QStringLiteral("select LINE, POSITION, TEXT from USER_ERRORS where NAME = ") +
              Aspas(objeto->name) + QStringLiteral(" and TYPE = ") + Aspas(objeto->type) +
              QStringLiteral(" and ATTRIBUTE = 'ERROR' order by LINE, POSITION, SEQUENCE"));
    QStringList erros;
    // One entry per error, e.g. "12/5 PLS-00201: ..." as LINE/POSITION text, with the text trimmed
    // of surrounding white space.
    for (; !q.Eof(); q.Next())
        erros.append(QStringLiteral("%1/%2 %3")
                         .arg(q.FieldByName(QStringLiteral("LINE")).AsString(),
                              q.FieldByName(QStringLiteral("POSITION")).AsString(),
                              q.FieldByName(QStringLiteral("TEXT")).AsString().trimmed()));
    // A status of INVALID alone also fails the statement, even when USER_ERRORS has no rows for
    // the object.
    const bool invalido =
        temLinhas(QStringLiteral("select STATUS from USER_OBJECTS where OBJECT_NAME = ") +
                  Aspas(objeto->name) + QStringLiteral(" and OBJECT_TYPE = ") +
                  Aspas(objeto->type) + QStringLiteral(" and STATUS = 'INVALID'"));
    if (erros.isEmpty() && !invalido)
        return;
    const QString objeto_nome = objeto->type + u' ' + objeto->name;
    // INVALID status with no error rows to show.
    if (erros.isEmpty())
        throw platform::db::DatabaseError(
            QStringLiteral("%1 foi criado, mas está inválido (USER_OBJECTS.STATUS = 'INVALID'), "
                           "sem erros em USER_ERRORS")
                .arg(objeto_nome));
    // A header and then one error per line, joined by CR LF, e.g. "PROCEDURE P_X foi criado com
    // erros de compilação:", "LINHA/COL ERRO", "3/7 ...".
    throw platform::db::DatabaseError(
        QStringLiteral("%1 foi criado com erros de compilação:\r\nLINHA/COL ERRO\r\n")
            .arg(objeto_nome) +
        erros.join(QStringLiteral("\r\n")));
}
