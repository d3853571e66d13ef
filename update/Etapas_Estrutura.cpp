// Steps 01 to 08: renaming, changing, creating and rebuilding tables, sequences and columns.

#include "base/Data_Module.h"
#include "base/Sql.h"
#include "update/Atualizacao.h"

#include <QLocale>

namespace {

// Changes only a to z, with no locale, so "Date", "date" and "DATE" all compare equal to DATE.
QString asciiMaiusculas(QString texto) {
    for (QChar& c : texto)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    return texto;
}

} // namespace

void Atualizacao::Etapa_01() {
    // The plan's etapa_01 decides which items, if any, each pass handles.
    Quadro_Etapa(1, [this](int passo) {
        plano.etapa_01.Para_O_Passo(passo, [this](const Renomeia_Tabela_Item& item) {
            // The key is looked up by the old table name and dropped before the rename, then
            // created under the new name. On a repeat run the old table is gone, so only the key
            // is created.
            if (esquema.Existe_Chave(item.tabela_antiga))
                esquema.Exclui_Chave(item.tabela_antiga);
            if (esquema.Existe_Tabela(item.tabela_antiga))
                esquema.Renomeia_Tabela(item.tabela_antiga, item.tabela_nova);
            if (esquema.Existe_Tabela(item.tabela_nova))
                esquema.Cria_Chave(item.tabela_nova, item.chave);
        });
    });
}

void Atualizacao::Etapa_02() {
    Quadro_Etapa(2, [this](int passo) {
        plano.etapa_02.Para_O_Passo(passo, [this](const Renomeia_Sequencia_Item& item) {
            if (esquema.Existe_Sequencia(item.sequencia_antiga))
                esquema.Renomeia_Sequencia(item.sequencia_antiga, item.sequencia_nova);
        });
    });
}

void Atualizacao::Etapa_03() {
    Quadro_Etapa(3, [this](int passo) {
        plano.etapa_03.Para_O_Passo(passo, [this](const Renomeia_Campo_Item& item) {
            // A key column cannot be renamed under its key. The key is dropped first and created
            // again only when the table exists.
            if (item.campo_da_chave) {
                if (esquema.Existe_Chave(item.tabela))
                    esquema.Exclui_Chave(item.tabela);
                if (esquema.Existe_Tabela(item.tabela)) {
                    esquema.Renomeia_Campo(item.tabela, item.campo_antigo, item.campo_novo);
                    esquema.Cria_Chave(item.tabela, item.chave);
                }
            } else if (esquema.Existe_Tabela(item.tabela)) {
                esquema.Renomeia_Campo(item.tabela, item.campo_antigo, item.campo_novo);
            }
        });
    });
}

// The column's data waits in OLD_CAMPO while the column is emptied and redefined, then comes back
// as text cut to the new size.
void Atualizacao::Etapa_04() {
    const QString auxiliar = QStringLiteral("OLD_CAMPO");
    Quadro_Etapa(4, [this, &auxiliar](int passo) {
        plano.etapa_04.Para_O_Passo(passo, [this, &auxiliar](const Altera_Campo_Item& item) {
            const QString& t = item.tabela;
            // A column left over from an earlier attempt is dropped, so the add below does not
            // collide with it.
            if (esquema.Existe_Campo(t, auxiliar))
                esquema.Exclui_Campo(t, auxiliar);
            // A date column is declared without a size; any other old type takes tamanho_antigo in
            // parentheses.
            if (item.tipo_antigo == QLatin1String("Date"))
                esquema.Executa_SQL(QStringLiteral("alter table ") + t +
                                    QStringLiteral(" add OLD_CAMPO ") + item.tipo_antigo);
            else
                esquema.Executa_SQL(QStringLiteral("alter table ") + t +
                                    QStringLiteral(" add OLD_CAMPO ") + item.tipo_antigo +
                                    QStringLiteral(" (") + item.tamanho_antigo + u')');
            esquema.Executa_SQL(QStringLiteral("update ") + t +
                                QStringLiteral(" set OLD_CAMPO = ") + item.campo);
            // The key is dropped before the column is emptied, since a key column cannot hold
            // nulls.
            if (item.campo_da_chave && esquema.Existe_Chave(t))
                esquema.Exclui_Chave(t);
            // Emptying the column lets modify change its type or shrink it whatever the rows hold.
            esquema.Executa_SQL(QStringLiteral("update ") + t + QStringLiteral(" set ") +
                                item.campo + QStringLiteral(" = null"));
            esquema.Executa_SQL(QStringLiteral("alter table ") + t + QStringLiteral(" modify ") +
                                item.campo + u' ' + item.tipo_novo + QStringLiteral(" (") +
                                item.tamanho_novo + u')');
            // substr cuts each value to the new size. A size written with a comma, such as 10,2,
            // becomes 10.2 here, so the comma does not start a fourth argument.
            esquema.Executa_SQL(QStringLiteral("update ") + t + QStringLiteral(" set ") +
                                item.campo + QStringLiteral(" = substr(OLD_CAMPO,1,") +
                                QString(item.tamanho_novo).replace(u',', u'.') + u')');
            if (esquema.Existe_Campo(t, auxiliar))
                esquema.Exclui_Campo(t, auxiliar);
            // The key comes back only after the column holds its data again.
            if (item.campo_da_chave)
                esquema.Cria_Chave(t, item.chave);
        });
    });
}

void Atualizacao::Etapa_05() {
    Quadro_Etapa(5, [this](int passo) {
        plano.etapa_05.Para_O_Passo(passo, [this](const Cria_Tabela_Item& item) {
            // An existing table is dropped with its rows before being created anew with the plan's
            // columns and key.
            if (esquema.Existe_Tabela(item.tabela))
                esquema.Exclui_Tabela(item.tabela);
            esquema.Cria_Tabela(item.tabela, item.campos);
            esquema.Cria_Chave(item.tabela, item.chave);
        });
    });
}

// The sequence starts at the column's current maximum (1 over no value at all).
void Atualizacao::Etapa_06() {
    Quadro_Etapa(6, [this](int passo) {
        plano.etapa_06.Para_O_Passo(passo, [this](const Cria_Sequencia_Item& item) {
            auto& funcao = dados.fdqry_Funcao;
            if (esquema.Existe_Tabela(item.tabela)) {
                funcao.SQL().Clear();
                funcao.SQL().Add(QStringLiteral("select max(") + item.campo +
                                 QStringLiteral(") as ") + item.campo + QStringLiteral(" from ") +
                                 item.tabela);
                funcao.Open();
                const auto maximo = funcao.FieldByName(item.campo);
                // A maximum of 120 gives "start with 120"; an empty table, whose max is null,
                // gives 1.
                const int inicio = maximo.IsNull() ? 1 : maximo.AsInteger();
                // An existing sequence is dropped, since create would fail on its name.
                if (esquema.Existe_Sequencia(item.sequencia))
                    esquema.Exclui_Sequencia(item.sequencia);
                funcao.SQL().Clear();
                funcao.SQL().Add(QStringLiteral(" create sequence ") + item.sequencia +
                                 QStringLiteral(" increment by 1 start with ") +
                                 QString::number(inicio) + QStringLiteral(" nocache order "));
                funcao.ExecSQL();
            } else {
                // Reported here, without an exception: the passes go on and the run stops after
                // this step.
                Erro = true;
                // Input is unblocked so the user can answer message 239, which names the sequence
                // and table in the default locale's upper case.
                tela.BlockInput(false);
                const QLocale local;
                tela.ShowMessage(239, QStringLiteral("SEQUÊNCIA\r\n\r\nNão foi possível criar a "
                                                     "sequência \"") +
                                          local.toUpper(item.sequencia) +
                                          QStringLiteral("\".\r\n\r\nCrie primeiro a tabela \"") +
                                          local.toUpper(item.tabela) + QStringLiteral("\"!"));
            }
        });
    });
}

void Atualizacao::Etapa_07() {
    Quadro_Etapa(7, [this](int passo) {
        plano.etapa_07.Para_O_Passo(passo, [this](const Cria_Campo_Item& item) {
            // An existing column is dropped with its data, so the column always comes back empty
            // and at the table's end.
            if (esquema.Existe_Campo(item.tabela, item.campo))
                esquema.Exclui_Campo(item.tabela, item.campo);
            QString definicao = QStringLiteral("alter table ") + item.tabela +
                                QStringLiteral(" add ") + item.campo + u' ' + item.tipo;
            if (asciiMaiusculas(item.tipo) != QLatin1String("DATE"))
                definicao += QStringLiteral(" (") + item.tamanho + u')';
            esquema.Executa_SQL(definicao);
            // A non-empty valor is quoted and written to every row; an empty one leaves the column
            // null.
            if (!item.valor.isEmpty())
                esquema.Executa_SQL(QStringLiteral("update ") + item.tabela +
                                    QStringLiteral(" set ") + item.campo + QStringLiteral(" = ") +
                                    Aspas(item.valor));
        });
    });
}

// The table steps aside as TMP, comes back with the new layout and takes its rows back.
void Atualizacao::Etapa_08() {
    const QString tmp = QStringLiteral("TMP");
    Quadro_Etapa(8, [this, &tmp](int passo) {
        plano.etapa_08.Para_O_Passo(passo, [this, &tmp](const Reordena_Campos_Item& item) {
            // A TMP left by an earlier attempt is dropped so that the rename can take the name.
            if (esquema.Existe_Tabela(tmp))
                esquema.Exclui_Tabela(tmp);
            if (esquema.Existe_Chave(item.tabela))
                esquema.Exclui_Chave(item.tabela);
            // The key goes before the rename, so that TMP keeps no key.
            if (esquema.Existe_Tabela(item.tabela))
                esquema.Renomeia_Tabela(item.tabela, tmp);
            esquema.Cria_Tabela(item.tabela, item.campos);
            // lista_campos names the columns in the same order on both sides, so each value lands
            // in its own column whatever the new layout.
            esquema.Executa_SQL(QStringLiteral("insert into ") + item.tabela +
                                QStringLiteral(" (") + item.lista_campos +
                                QStringLiteral(") select ") + item.lista_campos +
                                QStringLiteral(" from TMP"));
            if (esquema.Existe_Tabela(tmp))
                esquema.Exclui_Tabela(tmp);
            // The key is created only after the rows are back and TMP is gone.
            esquema.Cria_Chave(item.tabela, item.chave);
        });
    });
}
