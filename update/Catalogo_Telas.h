#pragma once

#include <span>

// One screen of the ERP: its number, its code (TEL.NME) and its title (TEL.DES).
struct Tela_Catalogo {
    int numero;
    const char16_t* codigo;
    const char16_t* descricao;
};

// The screens that step 20 writes into TEL, in number order.
std::span<const Tela_Catalogo> Catalogo_Telas();

// The screen with this number, or none.
const Tela_Catalogo* Tela_Do_Catalogo(int numero);
