// Step 09: this release's stock and weight corrections of products, labels and romaneios.

#include "base/Data_Module.h"
#include "base/Sql.h"
#include "update/Atualizacao.h"

#include <array>

namespace {

const std::array<QString, 7> Correcoes{
    QStringLiteral("update PDT set PSO_COD=null, PSO_LIQ=null where TPO_COD < 6 and UND_SGL = 'kg' "
                   "and PSO_LIQ is not null"),
    QStringLiteral("update ETQ set QDE=0, PSO=0 where QDE is null"),
    QStringLiteral("update ROM set QDE=0, PSO_LIQ=0, PSO_BRU=0 where QDE is null"),
    QStringLiteral("update ETQ set PSO=0 where QDE = 0 and PSO <> 0"),
    QStringLiteral("update ROM set PSO_LIQ=0, PSO_BRU=0 where QDE = 0 and (PSO_LIQ <> 0 or PSO_BRU "
                   "<> 0)"),
    // Each weight is tested against its own proportional value, and a romaneio without entry
    // quantity is left alone: NULLIF keeps the database from dividing by zero, which a condition
    // alone would not, since the division may be evaluated first.
    QStringLiteral("update ROM set PSO_LIQ=QDE*(ENT_PSO_LIQ/NULLIF(ENT_QDE, 0)), "
                   "PSO_BRU=QDE*(ENT_PSO_BRU/NULLIF(ENT_QDE, 0)) where QDE > 0 and ((PSO_LIQ <> "
                   "QDE*(ENT_PSO_LIQ/NULLIF(ENT_QDE, 0))) or (PSO_BRU <> "
                   "QDE*(ENT_PSO_BRU/NULLIF(ENT_QDE, 0))))"),
    QStringLiteral(
        "UPDATE ( SELECT bxa.PSO_LIQ AS old_PSO_LIQ, bxa.PSO_BRU AS old_PSO_BRU, bxa.QDE, "
        "pdt.PSO_LIQ "
        "AS PDT_PSO_LIQ, pdt.PSO_AGR AS PDT_PSO_AGR FROM PDT_PED_ITE_BXA bxa JOIN PDT pdt ON "
        "pdt.FIL_COD = bxa.FIL_COD AND pdt.COD = bxa.PDT_COD WHERE (pdt.PSO_LIQ IS NULL AND "
        "bxa.PSO_LIQ <> bxa.QDE) OR (pdt.PSO_LIQ IS NOT NULL AND bxa.PSO_LIQ <> bxa.QDE * "
        "pdt.PSO_LIQ) ) upd SET upd.old_PSO_LIQ = CASE WHEN upd.PDT_PSO_LIQ IS NULL THEN upd.QDE "
        "ELSE upd.QDE * upd.PDT_PSO_LIQ END, upd.old_PSO_BRU = CASE WHEN upd.PDT_PSO_LIQ IS NULL "
        "THEN upd.QDE ELSE upd.QDE * (upd.PDT_PSO_LIQ + NVL(upd.PDT_PSO_AGR, 0)) END"),
};

// The romaneios whose stock is negative, or zero with weight left, and differs from entry minus
// both kinds of write-off; with that recomputed stock.
const QString Saldo_Romaneios = QStringLiteral(
    "select FIL_COD, NUM, sum(ENT_QDE) - coalesce((select sum(QDE) from ROM_BXA where ROM_NUM = "
    "ROM.NUM), 0) - coalesce((select sum(QDE) from PDT_PED_ITE_BXA where NUM = ROM.NUM), 0) as "
    "QDE_SDO, sum(ENT_PSO_LIQ) - coalesce((select sum(PSO_LIQ) from ROM_BXA where ROM_NUM = "
    "ROM.NUM), 0) - coalesce((select sum(PSO_LIQ) from PDT_PED_ITE_BXA where NUM = ROM.NUM), 0) as "
    "PSO_LIQ_SDO, sum(ENT_PSO_BRU ) - coalesce((select sum(PSO_BRU) from ROM_BXA where ROM_NUM = "
    "ROM.NUM), 0) - coalesce((select sum(PSO_BRU) from PDT_PED_ITE_BXA where NUM = ROM.NUM), 0) as "
    "PSO_BRU_SDO from ROM where (QDE < 0 or PSO_LIQ < 0 or PSO_BRU < 0) or (QDE = 0 and (PSO_LIQ "
    "<> 0 or PSO_BRU <> 0)) group by FIL_COD, NUM, QDE, PSO_LIQ, PSO_BRU having ((sum(ENT_QDE) - "
    "coalesce((select sum(QDE) from ROM_BXA where ROM_NUM = ROM.NUM), 0) - coalesce((select "
    "sum(QDE) from PDT_PED_ITE_BXA where NUM = ROM.NUM), 0)) <> QDE) or ((sum(ENT_PSO_LIQ) - "
    "coalesce((select sum(PSO_LIQ) from ROM_BXA where ROM_NUM = ROM.NUM), 0) - coalesce((select "
    "sum(PSO_LIQ) from PDT_PED_ITE_BXA where NUM = ROM.NUM), 0)) <> PSO_LIQ) or ((sum(ENT_PSO_BRU "
    ") - coalesce((select sum(PSO_BRU) from ROM_BXA where ROM_NUM = ROM.NUM), 0) - "
    "coalesce((select sum(PSO_BRU) from PDT_PED_ITE_BXA where NUM = ROM.NUM), 0)) <> PSO_BRU) "
    "order by FIL_COD, NUM");

} // namespace

// Works in pass 50 only. The balances go back as the text the database gave them, quoted (an
// unknown one as null); the connection fixes the number format so that text reads back as the
// same number.
void Atualizacao::Etapa_09() {
    Quadro_Etapa(9, [this](int passo) {
        if (passo != 50)
            return;
        for (const QString& correcao : Correcoes)
            esquema.Executa_SQL(correcao);
        auto& saldo = dados.fdqry_Funcao;
        saldo.SQL().Clear();
        saldo.SQL().Add(Saldo_Romaneios);
        saldo.Open();
        auto& atualiza = dados.fdqry_Atualiza;
        for (; !saldo.Eof(); saldo.Next()) {
            // An unknown balance goes back unquoted ('' is NULL on Oracle alone), with a blank
            // after it: the statement's text relies on a closing quote to end the value.
            const auto campo = [&saldo](const char* nome) {
                const auto valor = saldo.FieldByName(QLatin1String(nome));
                return valor.IsNull() ? QStringLiteral("null ") : Aspas(valor.AsString());
            };
            atualiza.SQL().Clear();
            atualiza.SQL().Add(
                QStringLiteral("update ROM set    QDE     = ") + campo("QDE_SDO") +
                QStringLiteral(", ") + QStringLiteral("       PSO_LIQ = ") + campo("PSO_LIQ_SDO") +
                QStringLiteral(", ") + QStringLiteral("       PSO_BRU = ") + campo("PSO_BRU_SDO") +
                QStringLiteral("where  FIL_COD = ") + campo("FIL_COD") + QStringLiteral(" and ") +
                QStringLiteral("       NUM     = ") + campo("NUM"));
            atualiza.ExecSQL();
        }
    });
}
