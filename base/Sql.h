#pragma once

#include <QString>

namespace platform::db {
class Query;
}

// An SQL text literal: between single quotes, inner quotes doubled.
QString Aspas(const QString& texto);

// Replaces a query's statement by this one line, as every caller does before running it.
void Comando(platform::db::Query& consulta, const QString& comando);
