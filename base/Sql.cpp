/*
 * Builds SQL text: Aspas quotes a literal, and Comando replaces a query's statement with one line.
 */
#include "base/Sql.h"

#include "platform/db/Query.h"

QString Aspas(const QString& texto) {
    // Works on a copy, so the caller's text is unchanged: it's becomes 'it''s'.
    return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
}

void Comando(platform::db::Query& consulta, const QString& comando) {
    consulta.SQL().Clear();
    consulta.SQL().Add(comando);
}
