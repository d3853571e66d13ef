#pragma once

#include <QString>

// An SQL text literal: between single quotes, inner quotes doubled.
QString Aspas(const QString& texto);
