#pragma once

#include <QString>
#include <array>
#include <vector>

// The items a template step works on. The step frame runs a step's routine in each of its 100
// passes: an item with passo 0 is worked on in every pass (the routine must then be harmless to
// repeat), an item with passo n only in pass n. Items of one pass run in the order listed.
template <typename Item> struct Itens_Etapa {
    struct Entrada {
        int passo = 0;
        Item item;
    };
    std::vector<Entrada> entradas;

    Itens_Etapa& Em_Todos(Item item) {
        entradas.push_back({0, std::move(item)});
        return *this;
    }
    Itens_Etapa& No_Passo(int passo, Item item) {
        entradas.push_back({passo, std::move(item)});
        return *this;
    }
    template <typename Trabalho> void Para_O_Passo(int passo, Trabalho&& trabalho) const {
        for (const auto& entrada : entradas)
            if (entrada.passo == 0 || entrada.passo == passo)
                trabalho(entrada.item);
    }
};

// Parameters of the structure steps; names in upper case as the data dictionary holds them,
// column definitions and key columns in Oracle's syntax.
struct Renomeia_Tabela_Item {
    QString tabela_antiga, tabela_nova, chave;
};
struct Renomeia_Sequencia_Item {
    QString sequencia_antiga, sequencia_nova;
};
struct Renomeia_Campo_Item {
    QString tabela, campo_antigo, campo_novo, chave;
    bool campo_da_chave = false;
};
struct Altera_Campo_Item {
    QString tabela, campo, tipo_antigo, tamanho_antigo, tipo_novo, tamanho_novo, chave;
    bool campo_da_chave = false;
};
struct Cria_Tabela_Item {
    QString tabela, campos, chave;
};
struct Cria_Sequencia_Item {
    QString tabela, campo, sequencia;
};
struct Cria_Campo_Item {
    QString tabela, campo, tipo, tamanho, valor;
};
struct Reordena_Campos_Item {
    QString tabela, campos, lista_campos, chave;
};

// Parameters of the object steps, names as for the structure steps. Paths are Windows paths (a
// drive letter and backslashes); folders end in a separator.
struct Exclui_Campo_Item {
    QString tabela, campo;
};
struct Renomeia_Arquivo_Item {
    QString pasta, fragmento, marcador, final_novo;
};
// Step 16: the text column of the rows the selection condition picks (and whose text holds the
// search text), with the search text replaced; key columns as a comma-separated list.
struct Substitui_Texto_Item {
    QString tabela, chave, campo, condicao_selecao, busca, substituto, condicao_atualizacao;
};

// What a build of the tool does: which of the 22 steps run and with what, the target version,
// the two option boxes stored with the update window, and the fixed-version mode. The shipped
// build is Plano_Distribuido(); tests build their own plans.
struct Plano_Atualizacao {
    static constexpr int Numero_Etapas = 22;

    std::array<bool, Numero_Etapas> etapas_ligadas{}; // step n is etapas_ligadas[n - 1]
    int versao_futura = 0;                            // the target version (jvclcedt_Dad_Fut)
    bool testa_usuarios_logados = false;              // chckbx_Tes_Usu_Log stored ticked
    bool valida_atualiza_versao = false;              // chckbx_Val_Atu_Ver stored ticked
    bool versao_fixa = false;                         // Ver_Fix: the database must be at...
    int numero_versao_fixa = 15;                      // ...Num_Ver_Fix exactly

    Itens_Etapa<Renomeia_Tabela_Item> etapa_01;
    Itens_Etapa<Renomeia_Sequencia_Item> etapa_02;
    Itens_Etapa<Renomeia_Campo_Item> etapa_03;
    Itens_Etapa<Altera_Campo_Item> etapa_04;
    Itens_Etapa<Cria_Tabela_Item> etapa_05;
    Itens_Etapa<Cria_Sequencia_Item> etapa_06;
    Itens_Etapa<Cria_Campo_Item> etapa_07;
    Itens_Etapa<Reordena_Campos_Item> etapa_08;
    Itens_Etapa<QString> etapa_10; // tables
    Itens_Etapa<QString> etapa_11; // sequences
    Itens_Etapa<Exclui_Campo_Item> etapa_12;
    Itens_Etapa<QString> etapa_14; // file paths, wildcards allowed in the name
    Itens_Etapa<Renomeia_Arquivo_Item> etapa_15;
    Itens_Etapa<Substitui_Texto_Item> etapa_16;
    Itens_Etapa<QString> etapa_18; // statements
    Itens_Etapa<int> etapa_19;     // screen numbers
    QString etapa_21;              // the text in the column names whose tables step 21 lists

    bool Ligada(int etapa) const { return etapas_ligadas.at(etapa - 1); }
    Plano_Atualizacao& Liga(int etapa) {
        etapas_ligadas.at(etapa - 1) = true;
        return *this;
    }
};

const Plano_Atualizacao& Plano_Distribuido();
// The demonstration build: the catalogue and report steps 20 to 22 in place of step 09.
const Plano_Atualizacao& Plano_Demonstracao();
