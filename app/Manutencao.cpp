#include "app/Manutencao.h"

#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "logged_users/Usu_Log.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/System.h"
#include "platform/ui/Application.h"
#include "shared/Configuracao.h"
#include "shared/Mensagem.h"
#include "update/Identidade.h"
#include "update/Mnt.h"

#include <QGuiApplication>
#include <QScreen>

Ambiente_Manutencao Ambiente_Manutencao::Do_Processo() {
    Ambiente_Manutencao ambiente;
    ambiente.executavel = platform::os::ExecutableFileName();
    ambiente.leitor_serial = platform::os::VolumeSerialNumber;
    ambiente.cria_dm = [] { return std::make_unique<Tdm>(); };
    ambiente.plano = &Plano_Distribuido();
    ambiente.encerra_processo = platform::os::SystemProcessTreeEnder(Cliente_Erp());
    return ambiente;
}

namespace {

void centraliza(QWidget& janela) {
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        QRect area = janela.frameGeometry();
        area.moveCenter(tela->availableGeometry().center());
        janela.move(area.topLeft());
    }
}

} // namespace

int Manutencao(const Ambiente_Manutencao& ambiente) {
    using platform::dialogs::Presenter;

    if (platform::os::ExtractFilePath(ambiente.executavel).left(2) == QLatin1String("\\\\")) {
        Presenter().ShowMessage(
            QStringLiteral("Só é permitida a execução deste programa no SERVIDOR"));
        return 0;
    }

    // Owned here as by the application object: they live until the process ends.
    std::unique_ptr<Tdm> modulo;
    std::unique_ptr<Tfrm_Mnt> janela;
    std::unique_ptr<Tfrm_Usu_Log> usuarios;
    try {
        Identifica_Maquina(ambiente.leitor_serial);
        platform::ui::SetTitle(QStringLiteral("Vindara - Atualização da Base de Dados"));
        try {
            modulo = ambiente.cria_dm();
            if (ambiente.conexao)
                modulo->FDConnection.Params() = *ambiente.conexao;
            dm = modulo.get();
        } catch (const platform::Exception& erro) {
            Err_Dm = true;
            Des_Err = QStringLiteral("DESCRIÇÃO DO ERRO:\r\n") + erro.message();
        }
        if (!Err_Dm) {
            Le_Empresa(*dm);
            Le_Versao_Dados(*dm);
            janela = std::make_unique<Tfrm_Mnt>(*dm, *ambiente.plano);
            frm_Mnt = janela.get();
            if (Tes_Usu_Log && !Maq_Sup) {
                try {
                    usuarios = std::make_unique<Tfrm_Usu_Log>(*dm, ambiente.encerra_processo);
                    frm_Usu_Log = usuarios.get();
                    if (Tem_Usu_Log)
                        frm_Usu_Log->exec();
                } catch (const platform::Exception& erro) {
                    Err_Usu_Log = true;
                    Des_Err =
                        QStringLiteral("DESCRIÇÃO DO ERRO:\r\n\r\nTela de Usuários Logados:\r\n") +
                        erro.message();
                }
            }
        }
    } catch (...) {
        Err_Des = true;
        Des_Err = QStringLiteral("Ocorreu um erro desconhecido.\r\n\r\nContate ") + Con_Sup +
                  QStringLiteral(" para resolver o problema.");
    }

    if (Err_Dm)
        Mensagem(253, QStringLiteral("\r\n") + Des_Err);
    if (Err_Usu_Log)
        Mensagem(265, QStringLiteral("\r\n") + Des_Err);
    if (Err_Des)
        Presenter().MessageDlg({Des_Err,
                                platform::dialogs::DialogKind::Information,
                                {platform::dialogs::Button::OK},
                                platform::dialogs::Button::OK});
    if (Tes_Usu_Log) {
        frm_Usu_Log = nullptr;
        usuarios.reset();
    }
    if (Err_Dm || Err_Usu_Log || Err_Des)
        platform::ui::Terminate();

    int codigo = Saida_Partida_Recusada;
    if (!platform::ui::Terminated()) {
        platform::ShortDateFormat() = QStringLiteral("dd/mm/yy");
        centraliza(*janela);
        janela->show();
        janela->activateWindow();
        codigo = platform::ui::Run();
        if (janela->Execucao().Falhou())
            codigo = Saida_Execucao_Falhou;
    }
    frm_Mnt = nullptr;
    janela.reset();
    dm = nullptr;
    return codigo;
}
