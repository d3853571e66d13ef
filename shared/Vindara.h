#pragma once

#include <QString>
#include <cstdint>
#include <span>

// The ERP's symbolic identifiers. A value is its ordinal, from 0 to 681; only the ordinals of the
// identifier table have a text, and both conversions refuse the others.
enum class TVindara : std::uint16_t {};

// The one installation whose backup is also copied to a second share.
constexpr TVindara Instalacao_Dois_Backups = TVindara(24);

// What the parameter errors of the shared functions report, whatever the offending value.
extern const QString Msg_Par_Inv;

struct Linha_Vindara {
    std::uint16_t ordinal;
    const char16_t* texto;
};

// Every identifier that has a text, in ordinal order.
std::span<const Linha_Vindara> Tabela_Vindara();

// The exact text of valor; ordinal 1 is the empty text.
QString TVindaraToStr(TVindara valor);

// The value whose text equals texto exactly: case, blanks and accents count.
TVindara StrToTVindara(const QString& texto);
