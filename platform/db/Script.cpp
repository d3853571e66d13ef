/*
 * Accumulates raw lines into the current statement and emits it, trimmed and without its final
 * semicolon, once a line's trimmed text ends in one; leftover non-blank text becomes the last
 * statement.
 */
#include "platform/db/Script.h"

namespace platform::db {

QStringList SplitScript(const QString& script) {
    QStringList statements;
    QString current;
    for (const QString& line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--")))
            continue;
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            statements.append(current.trimmed().chopped(1));
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements.append(current.trimmed());
    return statements;
}

} // namespace platform::db
