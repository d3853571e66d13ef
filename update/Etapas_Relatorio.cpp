// Steps 21 and 22: check reports in the installation's report folder; they change nothing in the
// database.

#include "base/Data_Module.h"
#include "base/Sql.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/os/AnsiText.h"
#include "platform/os/System.h"
#include "update/Atualizacao.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QStringBuilder>
#include <cmath>
#include <functional>

namespace {

// An old report that stayed would pass for the new one: a report that cannot go is a failure.
void Apaga_Relatorio(const QString& caminho) {
    if (QFileInfo::exists(platform::os::MapDrivePath(caminho)) &&
        !platform::os::RemoveFile(caminho))
        throw platform::Exception(
            QStringLiteral("Não foi possível excluir o arquivo \"%1\".").arg(caminho));
}

// Weights count to the gram, halves going to the even gram (the default rounding mode).
double Arredonda(double peso) {
    return std::nearbyint(peso * 1000) * 0.001;
}

struct Estoque {
    qint64 quantidade = 0;
    double liquido = 0;
    double bruto = 0;

    bool operator==(const Estoque&) const = default;
};

Estoque Le_Estoque(const platform::db::Query& consulta, const QString& quantidade,
                   const QString& liquido, const QString& bruto) {
    return {consulta.FieldByName(quantidade).AsInteger(),
            Arredonda(consulta.FieldByName(liquido).AsFloat()),
            Arredonda(consulta.FieldByName(bruto).AsFloat())};
}

// What the romaneio lost to one kind of write-off; over no rows the sums read as 0.
Estoque Baixas(platform::db::Query& consulta, const QString& tabela, const QString& campo,
               const QString& numero) {
    // Built in one piece (%): it is sent twice for every romaneio.
    Comando(consulta, QStringLiteral("select sum(QDE) as QDE, sum(PSO_LIQ) as PSO_LIQ, "
                                     "sum(PSO_BRU) as PSO_BRU from   ") %
                          tabela % QLatin1String(" where  ") % campo % QLatin1String(" = ") %
                          numero);
    consulta.Open();
    return Le_Estoque(consulta, QStringLiteral("QDE"), QStringLiteral("PSO_LIQ"),
                      QStringLiteral("PSO_BRU"));
}

// " # QDE E=.. | B=.. | V=.. | S=.. | X=..": one measure of the entry, the two write-offs, the
// recomputed stock and the stored stock.
QString Medida(const QString& nome, const QStringList& valores) {
    static const char* const papeis[] = {" E=", " | B=", " | V=", " | S=", " | X="};
    QString texto = QStringLiteral(" # ") + nome;
    for (int i = 0; i < 5; ++i)
        texto += QLatin1String(papeis[i]) + valores[i];
    return texto;
}

QString Linha_Romaneio(const QDate& entrada, const QString& numero, const Estoque& e,
                       const Estoque& b, const Estoque& v, const Estoque& s, const Estoque& x) {
    using platform::FloatToStr;
    return platform::FormatDateTime(QStringLiteral("dd/mm/yy"), entrada) + QStringLiteral(" | R=") +
           numero +
           Medida(QStringLiteral("QDE"),
                  {QString::number(e.quantidade), QString::number(b.quantidade),
                   QString::number(v.quantidade), QString::number(s.quantidade),
                   QString::number(x.quantidade)}) +
           Medida(QStringLiteral("LIQ"),
                  {FloatToStr(e.liquido), FloatToStr(b.liquido), FloatToStr(v.liquido),
                   FloatToStr(s.liquido), FloatToStr(x.liquido)}) +
           Medida(QStringLiteral("BRU"),
                  {FloatToStr(e.bruto), FloatToStr(b.bruto), FloatToStr(v.bruto),
                   FloatToStr(s.bruto), FloatToStr(x.bruto)});
}

// One line for each romaneio whose stored stock is not its entry less its write-offs.
// marca_passo files the statements of each romaneio under its number in the romaneio order.
void Relatorio_Romaneios(UpdateView& tela, Tdm& dados, platform::os::AnsiTextFile& relatorio,
                         const std::function<void(int)>& marca_passo) {
    auto& romaneios = dados.fdqry_Funcao;
    auto& auxiliar = dados.fdqry_Auxiliar;
    auto& parcial = tela.Partial();
    Comando(romaneios, QStringLiteral("select * from ROM where ENT_DTA between '01/01/01' and "
                                      "'31/12/30' order by ENT_DTA, NUM"));
    romaneios.Open();
    parcial.SetMaxValue(romaneios.RecordCount());
    tela.CountingRows(true);
    const QScopeGuard fim_da_contagem([&tela] { tela.CountingRows(false); });
    for (; !romaneios.Eof(); romaneios.Next()) {
        parcial.AddProgress(1);
        marca_passo(parcial.Progress());
        tela.ShowNotice(platform::FormatThousands(parcial.Progress()) + QStringLiteral(" de ") +
                        platform::FormatThousands(parcial.MaxValue()));
        tela.ProcessMessages();

        const QDate entrada = romaneios.FieldByName(QStringLiteral("ENT_DTA")).AsDateTime().date();
        const QString numero =
            QString::number(romaneios.FieldByName(QStringLiteral("NUM")).AsInteger());
        const Estoque x = Le_Estoque(romaneios, QStringLiteral("QDE"), QStringLiteral("PSO_LIQ"),
                                     QStringLiteral("PSO_BRU"));
        const Estoque e = Le_Estoque(romaneios, QStringLiteral("ENT_QDE"),
                                     QStringLiteral("ENT_PSO_LIQ"), QStringLiteral("ENT_PSO_BRU"));
        const Estoque b =
            Baixas(auxiliar, QStringLiteral("ROM_BXA"), QStringLiteral("ROM_NUM"), numero);
        const Estoque v =
            Baixas(auxiliar, QStringLiteral("PDT_PED_ITE_BXA"), QStringLiteral("NUM"), numero);
        const Estoque s{e.quantidade - b.quantidade - v.quantidade,
                        Arredonda(e.liquido - b.liquido - v.liquido),
                        Arredonda(e.bruto - b.bruto - v.bruto)};
        if (!(x == s))
            relatorio.WriteLine(Linha_Romaneio(entrada, numero, e, b, v, s, x));
    }
    // A line that cannot reach the file fails the step here, while the report can still go.
    relatorio.Close();
}

} // namespace

// The folder is not created here: a missing folder fails the step and names the path.
QString Atualizacao::Pasta_Relatorios() const {
    return simulacao_ ? simulacao_->Pasta_Relatorios()
                      : QStringLiteral("C:\\OneDrive\\Vindara\\Atualizacao\\");
}

// The report is written anew in every pass, each line reaching the disk as it is written; the
// last pass's is the one left.
void Atualizacao::Etapa_21() {
    const QString caminho = Pasta_Relatorios() + plano.etapa_21 + QStringLiteral(".txt");
    const auto relatorio_colunas = [this, &caminho](int) {
        Apaga_Relatorio(caminho);
        auto& colunas = dados.fdqry_Temp;
        Comando(colunas, QStringLiteral("select TABLE_NAME, COLUMN_NAME from USER_TAB_COLUMNS "
                                        "where COLUMN_NAME like ") +
                             Aspas(u'%' + plano.etapa_21 + u'%') +
                             QStringLiteral(" order by TABLE_NAME"));
        colunas.Open();
        for (; !colunas.Eof(); colunas.Next()) {
            const QString tabela = colunas.FieldByName(QStringLiteral("TABLE_NAME")).AsString();
            platform::os::AppendAnsiLine(
                caminho, tabela + QString(std::max<qsizetype>(0, 25 - tabela.size()), u'.') +
                             colunas.FieldByName(QStringLiteral("COLUMN_NAME")).AsString());
        }
    };
    Quadro_Etapa(21, relatorio_colunas, {0, 100, [this] { tela.ClearOptions(); }});
}

// Its own frame: one pass per romaneio, no total gauge. A report that cannot be created fails
// the run through the run sequence. The earlier run's report goes as the step begins, so that a
// run killed meanwhile leaves none to pass for its own; the new one appears only when complete,
// and a failed step leaves none.
void Atualizacao::Etapa_22() {
    if (!plano.Ligada(22))
        return;
    auto& parcial = tela.Partial();
    parcial.SetProgress(0);
    parcial.SetMaxValue(100);
    tela.ClearOptions();
    tela.ShowStep(Legenda_Etapa(22));
    tela.StepStarted();
    try {
        Relatorio_Estoque();
    } catch (...) {
        tela.StepEnded(parcial.Progress(), StepOutcome::Failed);
        throw;
    }
    tela.StepEnded(parcial.Progress(), Erro ? StepOutcome::Failed : StepOutcome::Done);
}

void Atualizacao::Relatorio_Estoque() {
    const QString caminho = Pasta_Relatorios() + QStringLiteral("Romaneio - ") +
                            tela.CompanyCaption() + QStringLiteral(".txt");
    Apaga_Relatorio(caminho);
    platform::os::AnsiTextFile relatorio(caminho);
    try {
        Marca_Passo(22, 0);
        Relatorio_Romaneios(tela, dados, relatorio, [this](int passo) { Marca_Passo(22, passo); });
    } catch (const platform::Exception& erro) {
        Registra_Falha(erro);
        Apaga_Relatorio(caminho);
    } catch (...) {
        Marca_Passo(0, 0);
        Apaga_Relatorio(caminho);
        throw;
    }
    Marca_Passo(0, 0);
}
