#include "app/Tela_Texto.h"

#include "app/Manutencao.h"
#include "base/Estado_Inicio.h"
#include "platform/Formats.h"
#include "shared/Mensagem.h"
#include "update/Identidade.h"

#include <QCoreApplication>
#include <QLocale>

Tela_Texto::Tela_Texto(QTextStream& saida, QTextStream& erros)
    : saida_(saida), dialogos_(saida, erros),
      anterior_(platform::dialogs::SetPresenter(&dialogos_)) {
    total_.SetMaxValue(Plano_Atualizacao::Numero_Etapas);
}

Tela_Texto::~Tela_Texto() {
    platform::dialogs::SetPresenter(anterior_);
}

void Tela_Texto::Cria(const Plano_Atualizacao& plano) {
    Tes_Usu_Log = plano.testa_usuarios_logados;
    Val_Atu_Ver = plano.valida_atualiza_versao;
    Ver_Dad_Fut = plano.versao_futura;
}

int Tela_Texto::Executa(Tdm& dados, const Plano_Atualizacao& plano) {
    if (Val_Atu_Ver && Verifica_Sequencia(plano)) {
        ShowMessage(265, QStringLiteral("\r\n") + Des_Err);
        return Saida_Partida_Recusada;
    }
    dialogos_.ReportFailures(false);
    saida_ << "Empresa: " << CompanyCaption() << '\n'
           << "Versão atual: " << Ver_Dad_Atu << '\n'
           << "Versão futura: " << Ver_Dad_Fut << '\n';
    saida_.flush();
    execucao_ = std::make_unique<Atualizacao>(*this, dados, plano);
    try {
        execucao_->Executa();
    } catch (const std::exception& erro) {
        dialogos_.ReportFailures(true);
        platform::dialogs::ShowException(erro);
        return Saida_Execucao_Falhou;
    }
    return execucao_->Erro ? Saida_Execucao_Falhou : Saida_Sucesso;
}

QString Tela_Texto::CompanyCaption() const {
    return QLocale().toUpper(TVindaraToStr(Ide_Emp));
}

void Tela_Texto::ShowStep(const QString& caption) {
    etapa_ = caption;
    etapa_aberta_ = true;
}

void Tela_Texto::etapaConcluida() {
    if (!etapa_aberta_)
        return;
    etapa_aberta_ = false;
    saida_ << etapa_ << ": " << parcial_.Progress() << " passos\n";
    saida_.flush();
}

void Tela_Texto::ProcessMessages() {
    QCoreApplication::processEvents();
}

std::uint16_t Tela_Texto::ShowMessage(std::uint16_t number, const QString& extra) {
    if (number == 265)
        dialogos_.ReportFailures(true);
    return Mensagem(number, extra);
}

QString Tela_Texto::TargetVersionText() const {
    return platform::FormatWhole(Ver_Dad_Fut);
}
