#pragma once

#include <QString>

class Tdm;

// The schema checks and changes the update steps are made of. Each builds one statement from the
// names as given (upper case, unquoted) and runs it; a refused statement raises the database's
// error. The checks and the changes share fdqry_Funcao; Executa_SQL runs on fdqry_Atualiza.
class Primitivas {
public:
    explicit Primitivas(Tdm& modulo) : dados(modulo) {}

    bool Existe_Tabela(const QString& tabela);
    bool Existe_Campo(const QString& tabela, const QString& campo);
    bool Existe_Chave(const QString& tabela);
    bool Existe_Indice(const QString& tabela);
    bool Existe_Sequencia(const QString& sequencia);

    void Cria_Tabela(const QString& tabela, const QString& campos);
    void Exclui_Tabela(const QString& tabela);
    void Renomeia_Tabela(const QString& antigo, const QString& novo);
    void Cria_Chave(const QString& tabela, const QString& chave);
    void Exclui_Chave(const QString& tabela);
    void Exclui_Sequencia(const QString& sequencia);
    void Renomeia_Sequencia(const QString& antigo, const QString& novo);
    void Renomeia_Campo(const QString& tabela, const QString& antigo, const QString& novo);
    void Exclui_Campo(const QString& tabela, const QString& campo);
    void Executa_SQL(const QString& comando);
    // After a statement that creates a stored program or a view: Oracle creates it even when it
    // does not compile, and its driver reports success. Raises the database's error with Oracle's
    // lines from USER_ERRORS ("LINE/COL text") when the object has errors or is INVALID.
    void Confere_Compilacao(const QString& comando);

private:
    bool temLinhas(const QString& consulta);
    void executa(const QString& comando);

    Tdm& dados;
};
