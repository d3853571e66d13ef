// Steps 10 to 19: dropping tables, sequences and columns, file clean-up, text replacement, extra
// statements and screens. Each works on the items the build's plan gives it.

#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "base/Sql.h"
#include "platform/os/System.h"
#include "update/Atualizacao.h"

#include <QLocale>
#include <QStringList>

void Atualizacao::Etapa_10() {
    Quadro_Etapa(10, [this](int passo) {
        plano.etapa_10.Para_O_Passo(passo, [this](const QString& tabela) {
            if (esquema.Existe_Tabela(tabela))
                esquema.Exclui_Tabela(tabela);
        });
    });
}

void Atualizacao::Etapa_11() {
    Quadro_Etapa(11, [this](int passo) {
        plano.etapa_11.Para_O_Passo(passo, [this](const QString& sequencia) {
            if (esquema.Existe_Sequencia(sequencia))
                esquema.Exclui_Sequencia(sequencia);
        });
    });
}

void Atualizacao::Etapa_12() {
    Quadro_Etapa(12, [this](int passo) {
        plano.etapa_12.Para_O_Passo(passo, [this](const Exclui_Campo_Item& item) {
            if (esquema.Existe_Campo(item.tabela, item.campo))
                esquema.Exclui_Campo(item.tabela, item.campo);
        });
    });
}

void Atualizacao::Etapa_13() {
    Quadro_Etapa(13, [](int) {});
}

// Every file the mask finds goes, folders never; failures are not reported. The file removed is
// the one found (folder + its name), so that a mask with wildcards removes each match. A dry run
// lists the files instead.
void Atualizacao::Etapa_14() {
    Quadro_Etapa(14, [this](int passo) {
        if (Maq_Sup)
            return;
        plano.etapa_14.Para_O_Passo(passo, [this](const QString& mascara) {
            const QString pasta = platform::os::ExtractFilePath(mascara);
            for (const auto& achado : platform::os::FindFiles(mascara)) {
                if (achado.directory)
                    continue;
                if (simulacao_)
                    simulacao_->Lista(QStringLiteral("excluiria ") + pasta + achado.name);
                else
                    platform::os::RemoveFile(pasta + achado.name);
            }
        });
    });
}

// Each entry whose name holds the fragment is renamed to its name up to the first character of the
// marker, followed by the new ending; the ending alone when the marker is absent. Failures are not
// reported. A dry run lists the renames.
void Atualizacao::Etapa_15() {
    Quadro_Etapa(15, [this](int passo) {
        if (Maq_Sup)
            return;
        plano.etapa_15.Para_O_Passo(passo, [this](const Renomeia_Arquivo_Item& item) {
            const QString mascara = item.pasta + u'*' + item.fragmento + u'*';
            for (const auto& achado : platform::os::FindFiles(mascara)) {
                const qsizetype fim_marcador =
                    item.marcador.isEmpty() ? 0 : achado.name.indexOf(item.marcador) + 1;
                const QString novo = achado.name.left(fim_marcador) + item.final_novo;
                if (simulacao_)
                    simulacao_->Lista(QStringLiteral("renomearia ") + item.pasta + achado.name +
                                      QStringLiteral(" para ") + novo);
                else
                    platform::os::RenameFile(item.pasta + achado.name, item.pasta + novo);
            }
        });
    });
}

// The search repeats in every pass; the replacement must not hold the search text, so that the
// rows changed in pass 1 are not found again. Each update is confined to the row just read.
void Atualizacao::Etapa_16() {
    Quadro_Etapa(16, [this](int passo) {
        plano.etapa_16.Para_O_Passo(passo, [this](const Substitui_Texto_Item& item) {
            auto& linhas = dados.fdqry_Funcao;
            linhas.SQL().Clear();
            linhas.SQL().Add(
                QStringLiteral("select ") + item.chave + QStringLiteral(", ") + item.campo +
                QStringLiteral(" from ") + item.tabela + QStringLiteral(" where ") +
                item.condicao_selecao + QStringLiteral(" and upper(") + item.campo +
                QStringLiteral(") like ") + Aspas(u'%' + QLocale().toUpper(item.busca) + u'%') +
                QStringLiteral(" order by ") + item.chave);
            linhas.Open();
            QStringList colunas_chave = item.chave.split(u',');
            for (QString& coluna : colunas_chave)
                coluna = coluna.trimmed();
            auto& atualiza = dados.fdqry_Atualiza;
            for (; !linhas.Eof(); linhas.Next()) {
                QString texto = linhas.FieldByName(item.campo).AsString();
                texto.replace(item.busca, item.substituto, Qt::CaseInsensitive);
                QString condicao = u'(' + item.condicao_atualizacao + u')';
                for (const QString& coluna : colunas_chave)
                    condicao += QStringLiteral(" and ") + coluna + QStringLiteral(" = ") +
                                Aspas(linhas.FieldByName(coluna).AsString());
                atualiza.SQL().Clear();
                atualiza.SQL().Add(QStringLiteral("update ") + item.tabela +
                                   QStringLiteral(" set ") + item.campo + QStringLiteral(" = ") +
                                   Aspas(texto) + QStringLiteral(" where ") + condicao);
                atualiza.ExecSQL();
            }
        });
    });
}

void Atualizacao::Etapa_17() {
    Quadro_Etapa(17, [](int) {});
}

// The plan gives the statements by pass. Each goes as given, a blank one too: the database
// refuses it, and a build that lost its statement fails the step instead of passing. A stored
// program or view that does not compile fails the step as a refused statement does.
void Atualizacao::Etapa_18() {
    Quadro_Etapa(18, [this](int passo) {
        plano.etapa_18.Para_O_Passo(passo, [this](const QString& comando) {
            esquema.Executa_SQL(comando);
            esquema.Confere_Compilacao(comando);
        });
    });
}

// The screen's grants go before the screen.
void Atualizacao::Etapa_19() {
    Quadro_Etapa(19, [this](int passo) {
        plano.etapa_19.Para_O_Passo(passo, [this](int tela_numero) {
            const QString numero = Aspas(QString::number(tela_numero));
            auto& atualiza = dados.fdqry_Atualiza;
            for (const QString& comando :
                 {QStringLiteral("delete from USU_ACE where TEL_NUM = ") + numero,
                  QStringLiteral("delete from TEL where NUM = ") + numero}) {
                atualiza.SQL().Clear();
                atualiza.SQL().Add(comando);
                atualiza.ExecSQL();
            }
        });
    });
}
