#include "base/Sql.h"

QString Aspas(const QString& texto) {
    return u'\'' + QString(texto).replace(u'\'', QStringLiteral("''")) + u'\'';
}
