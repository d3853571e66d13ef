// Step 20: the ERP's screen catalogue, rebuilt from the build's, with every administrator's grants.

#include "base/Data_Module.h"
#include "base/Sql.h"
#include "update/Atualizacao.h"
#include "update/Catalogo_Telas.h"

#include <QStringBuilder>

namespace {

// The screen, then its grants: branch by branch, every administrator who is not blocked.
void Inclui_Tela(Tdm& dados, Primitivas& esquema, const Tela_Catalogo& tela) {
    auto& filiais = dados.fdqry_Funcao;
    auto& usuarios = dados.fdqry_Auxiliar;
    const QString numero = QString::number(tela.numero);
    Comando(filiais, QStringLiteral("insert into TEL (NUM, NME, DES) values (") + numero +
                         QStringLiteral(", ") + Aspas(QString::fromUtf16(tela.codigo)) +
                         QStringLiteral(", ") + Aspas(QString::fromUtf16(tela.descricao)) + u')');
    filiais.ExecSQL();
    Comando(filiais,
            QStringLiteral("select COD as FIL_COD from FIL where CTL_EST = 'Sim' order by COD"));
    filiais.Open();
    for (; !filiais.Eof(); filiais.Next()) {
        const QString filial = filiais.FieldByName(QStringLiteral("FIL_COD")).AsString();
        Comando(
            usuarios,
            QStringLiteral("select IDT from USU where ADM = 'Sim' and BLQ = 'Não' order by IDT"));
        usuarios.Open();
        for (; !usuarios.Eof(); usuarios.Next())
            // Built in one piece (%): one for every branch, administrator and screen.
            esquema.Executa_SQL(
                QStringLiteral("insert into USU_ACE (FIL_COD, USU_IDT, TEL_NUM) values (") %
                filial % QLatin1String(", ") %
                Aspas(usuarios.FieldByName(QStringLiteral("IDT")).AsString()) %
                QLatin1String(", ") % numero % u')');
    }
}

} // namespace

// The gauge starts at 1, so a failure in pass i shows i + 1, and 1 in the clearing.
void Atualizacao::Etapa_20() {
    Forma_Quadro forma{1, 999, [this] {
                           esquema.Executa_SQL(QStringLiteral(
                               "delete from USU_ACE where USU_IDT = (select IDT from USU where IDT "
                               "= USU_ACE.USU_IDT and ADM = 'Sim')"));
                           esquema.Executa_SQL(QStringLiteral("delete from TEL"));
                       }};
    Quadro_Etapa(
        20,
        [this](int passo) {
            if (const Tela_Catalogo* tela = Tela_Do_Catalogo(passo))
                Inclui_Tela(dados, esquema, *tela);
        },
        forma);
}
