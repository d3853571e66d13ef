#pragma once

#include "shared/Vindara.h"

#include <QString>

class Tdm;
struct Plano_Atualizacao;

// The installation and its data version, read once at start-up.
extern TVindara Ide_Emp;  // the company: the identifier named by branch 1
extern int Ver_Dad_Atu;   // the schema's current data version
extern bool Atu_Fora_Seq; // the schema is out of sequence for this update

void Reinicia_Identidade();

// Start-up reads: the company from FIL, the enciphered data version from CFG. Both raise on
// anything they cannot read or understand.
void Le_Empresa(Tdm& dados);
void Le_Versao_Dados(Tdm& dados);

// The sequence check of the activation, with version handling on: sets Atu_Fora_Seq and, when the
// schema is out of sequence, Des_Err. Answers Atu_Fora_Seq.
bool Verifica_Sequencia(const Plano_Atualizacao& plano);

// Stores the target version, as its text, enciphered in CFG.
void Grava_Versao(Tdm& dados, const QString& versao);

// A decimal whole number, or the platform's conversion error.
int StrToInt(const QString& texto);
