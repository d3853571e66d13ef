#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

// Reads a drive root's volume serial number ("C:\"), when it can be read.
using Leitor_Serial = std::function<std::optional<std::uint32_t>(const QString& raiz)>;

// The volume serial numbers of drive C: of the support machines.
QStringList Seriais_Suporte();

// The serial number of drive letter's root as 8 upper-case hexadecimal digits, or an empty text.
QString Serial_Volume(const QString& drive, const Leitor_Serial& leitor);
QString Serial_Volume(const QString& drive);

// Sets Maq_Sup, and Nme_Usu on a support machine; answers Maq_Sup.
bool Identifica_Maquina(const Leitor_Serial& leitor);
bool Identifica_Maquina();
