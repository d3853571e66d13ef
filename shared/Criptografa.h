#pragma once

#include <QString>

// The key of the stored data version (CFG.VER_DAD).
extern const QString Chave;

// acao "C" enciphers texto into pairs of upper-case hex digits, the first pair being the start
// offset; "D" deciphers such a text. Any other acao, or a blank texto, gives an empty text.
// Deciphering a pair that is not hexadecimal throws platform::ConvertError.
QString Criptografa(const QString& acao, const QString& texto, const QString& chave);

// texto without its space characters; tabs and line breaks stay.
QString Tira_Espacos(const QString& texto);
