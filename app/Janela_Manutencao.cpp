/*
 * Presents the update window as a Vista_Manutencao. The constructor reads the backup limit, builds
 * the window, publishes it through frm_Mnt, and hooks the backup check to run before execution.
 * Verifica_Usuarios_Logados creates the logged-users window and shows it only when Tem_Usu_Log is
 * set. Executa centres the window and runs the event loop until the window closes. The global
 * pointers frm_Mnt and frm_Usu_Log are set only while their windows live.
 */
#include "app/Janela_Manutencao.h"

#include "app/Verifica_Backup.h"
#include "logged_users/Usu_Log.h"
#include "platform/ui/Application.h"
#include "update/Mnt.h"

#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>

namespace {

void centraliza(QWidget& janela) {
    // Without a primary screen the window keeps its position.
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        QRect area = janela.frameGeometry();
        area.moveCenter(tela->availableGeometry().center());
        janela.move(area.topLeft());
    }
}

class Vista_Janela : public Vista_Manutencao {
public:
    // Members are initialised in declaration order, so backup_ is read before janela_ is built.
    Vista_Janela(Tdm& dados, const Ambiente_Manutencao& ambiente)
        : dados_(dados), ambiente_(ambiente), backup_(ambiente.limite_backup()),
          janela_(std::make_unique<Tfrm_Mnt>(dados, *ambiente.plano)) {
        frm_Mnt = janela_.get();
        // The hook captures this; the window is owned by this view, so it cannot outlive it.
        janela_->Antes_Da_Execucao = [this] { return backup_.Na_Janela(dados_); };
    }
    ~Vista_Janela() override { frm_Mnt = nullptr; }
    Vista_Janela(const Vista_Janela&) = delete;
    Vista_Janela& operator=(const Vista_Janela&) = delete;

    // The logged-users window lets the run go on whatever it shows.
    bool Verifica_Usuarios_Logados() override {
        const auto usuarios = std::make_unique<Tfrm_Usu_Log>(dados_, ambiente_.encerra_processo);
        frm_Usu_Log = usuarios.get();
        // Clears the global on every exit, including an exception thrown from exec.
        const QScopeGuard esquece([] { frm_Usu_Log = nullptr; });
        if (Tem_Usu_Log)
            frm_Usu_Log->exec();
        // The run goes on whatever the window shows.
        return true;
    }

    int Executa() override {
        centraliza(*janela_);
        janela_->show();
        janela_->activateWindow();
        const int codigo = platform::ui::Run();
        const Atualizacao& execucao = janela_->Execucao();
        // A failed run, or failed backup scripts, override the event loop's exit code.
        return execucao.Falhou() || execucao.Scripts_Falharam() ? Saida_Execucao_Falhou : codigo;
    }

    // The pointer stays valid only while this view lives.
    const Atualizacao* Execucao() const override { return &janela_->Execucao(); }

private:
    Tdm& dados_;
    const Ambiente_Manutencao& ambiente_;
    const Verifica_Backup backup_; // read before the window is made: a bad limit leaves no window
    const std::unique_ptr<Tfrm_Mnt> janela_;
};

} // namespace

std::unique_ptr<Vista_Manutencao> Janela_Manutencao(Tdm& dados,
                                                    const Ambiente_Manutencao& ambiente) {
    return std::make_unique<Vista_Janela>(dados, ambiente);
}
