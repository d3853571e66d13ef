#include "app/Manutencao.h"

#include "app/Diario.h"
#include "app/Tela_Texto.h"
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "logged_users/Usu_Log.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/db/DatabaseError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/System.h"
#include "platform/ui/Application.h"
#include "shared/Configuracao.h"
#include "shared/Mensagem.h"
#include "update/Identidade.h"
#include "update/Mnt.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QTextStream>

Ambiente_Manutencao Ambiente_Manutencao::Do_Processo() {
    Ambiente_Manutencao ambiente;
    ambiente.executavel = platform::os::ExecutableFileName();
    ambiente.leitor_serial = platform::os::VolumeSerialNumber;
    ambiente.cria_dm = [] { return std::make_unique<Tdm>(); };
    ambiente.plano = &Plano_Distribuido();
    ambiente.encerra_processo = platform::os::SystemProcessTreeEnder(Cliente_Erp());
    return ambiente;
}

std::unique_ptr<platform::db::SessionLock>
Ambiente_Manutencao::Trava_Execucao(platform::db::Connection& conexao) {
    return platform::db::MakeSessionLock(conexao, QStringLiteral("MANUTENCAO"));
}

namespace {

void centraliza(QWidget& janela) {
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        QRect area = janela.frameGeometry();
        area.moveCenter(tela->availableGeometry().center());
        janela.move(area.topLeft());
    }
}

void Registra(const Ambiente_Manutencao& ambiente, const QString& item, const QString& valor) {
    if (ambiente.diario)
        ambiente.diario->Note(QStringLiteral("INICIO"), {item, valor});
}

void Registra_Programa(const Ambiente_Manutencao& ambiente) {
    Registra(ambiente, QStringLiteral("programa"),
             QStringLiteral("%1 %2 (%3)")
                 .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                      ambiente.executavel));
    Registra(ambiente, QStringLiteral("maquina"),
             QStringLiteral("%1, processo %2")
                 .arg(QSysInfo::machineHostName())
                 .arg(QCoreApplication::applicationPid()));
}

QString Modo(const Ambiente_Manutencao& ambiente) {
    if (!ambiente.terminal)
        return QStringLiteral("janela");
    if (!ambiente.simulacao)
        return QStringLiteral("terminal");
    return ambiente.simula_como_oracle ? QStringLiteral("simulação, com a regra do Oracle")
                                       : QStringLiteral("simulação");
}

void Registra_Instalacao(const Ambiente_Manutencao& ambiente) {
    Registra(ambiente, QStringLiteral("empresa"), TVindaraToStr(Ide_Emp));
    Registra(ambiente, QStringLiteral("versao_atual"), QString::number(Ver_Dad_Atu));
    Registra(ambiente, QStringLiteral("versao_futura"),
             QString::number(ambiente.plano->versao_futura));
    Registra(ambiente, QStringLiteral("plano"), Descricao_Plano(*ambiente.plano));
    Registra(ambiente, QStringLiteral("modo"), Modo(ambiente));
}

// The real cause behind the general error, on standard error and in the journal.
void Registra_Causa(const Ambiente_Manutencao& ambiente, const std::exception_ptr& excecao) {
    QString causa;
    try {
        std::rethrow_exception(excecao);
    } catch (const std::exception& erro) {
        causa = platform::MessageOf(erro);
    } catch (...) {
        causa = QStringLiteral("exceção desconhecida");
    }
    QTextStream(stderr) << "manutencao: " << causa << Qt::endl;
    if (ambiente.diario)
        ambiente.diario->Note(QStringLiteral("ERRO"), {causa});
}

QString Erro_Usuarios_Logados(const platform::Exception& erro) {
    return QStringLiteral("DESCRIÇÃO DO ERRO:\r\n\r\nTela de Usuários Logados:\r\n") +
           erro.message();
}

// Empty when this run holds the schema, or when the schema's owner may not use the lock: the run
// then goes on as it always did, unguarded against a run from another process, and says so once.
// Otherwise the refusal's text.
QString Toma_Trava(const Ambiente_Manutencao& ambiente, platform::db::SessionLock& trava,
                   const QString& dono) {
    try {
        if (trava.TryAcquire() == platform::db::LockOutcome::Taken)
            return {};
        const platform::db::LockHolder titular = trava.Holder();
        const auto ou_desconhecido = [](const QString& texto) {
            return texto.isEmpty() ? QStringLiteral("desconhecido") : texto;
        };
        return QStringLiteral("A base de dados já está sendo atualizada por outra execução deste "
                              "programa.\r\n\r\nMáquina: %1\r\nProcesso: %2\r\n\r\nAguarde o "
                              "fim dessa atualização antes de executar outra.")
            .arg(ou_desconhecido(titular.machine), ou_desconhecido(titular.process));
    } catch (const platform::db::DatabaseError& erro) {
        if (erro.kind() == platform::db::ErrorKind::NoPrivilege) {
            const QString aviso =
                QStringLiteral("o usuário %1 não tem permissão para a trava que impede duas "
                               "atualizações simultâneas desta base de dados (%2); a atualização "
                               "segue sem ela. Para ativá-la: GRANT EXECUTE ON SYS.DBMS_LOCK TO %1")
                    .arg(dono, erro.message().section(u'\n', 0, 0).trimmed());
            QTextStream(stderr) << "manutencao: aviso: " << aviso << Qt::endl;
            if (ambiente.diario)
                ambiente.diario->Note(QStringLiteral("AVISO"), {aviso});
            return {};
        }
        return QStringLiteral("Não foi possível garantir que esta seja a única atualização desta "
                              "base de dados, e sem essa garantia ela não será executada."
                              "\r\n\r\n") +
               erro.message();
    }
}

QString Resultado(const Atualizacao* execucao) {
    if (!execucao)
        return QStringLiteral("recusada");
    if (!execucao->Executada())
        return QStringLiteral("não executada");
    if (execucao->Falhou())
        return QStringLiteral("falha");
    return execucao->Scripts_Falharam() ? QStringLiteral("sucesso, sem os scripts de backup")
                                        : QStringLiteral("sucesso");
}

void Registra_Fim(const Ambiente_Manutencao& ambiente, const QString& resultado,
                  const std::optional<Dialogos_No_Diario>& dialogos) {
    if (ambiente.diario)
        ambiente.diario->Note(QStringLiteral("FIM"), {resultado, dialogos->Ultimo_Texto()});
}

} // namespace

int Manutencao(const Ambiente_Manutencao& ambiente) {
    using platform::dialogs::Presenter;
    // A network start path ends the desktop tool quietly, as it always has; a script must not
    // read it as a success.
    const int recusa_unc = ambiente.terminal ? Saida_Partida_Recusada : Saida_Sucesso;
    std::optional<Dialogos_No_Diario> dialogos_no_diario;
    if (ambiente.diario)
        dialogos_no_diario.emplace(*ambiente.diario);
    Registra_Programa(ambiente);

    if (platform::os::ExtractFilePath(ambiente.executavel).left(2) == QLatin1String("\\\\")) {
        Presenter().ShowMessage(
            QStringLiteral("Só é permitida a execução deste programa no SERVIDOR"));
        Registra_Fim(ambiente, QStringLiteral("recusada"), dialogos_no_diario);
        return recusa_unc;
    }

    // Owned here as by the application object: they live until the process ends.
    std::unique_ptr<Tdm> modulo;
    std::unique_ptr<Vigia_Bloqueio> vigia;
    std::unique_ptr<platform::db::SessionLock> trava;
    std::unique_ptr<Tfrm_Mnt> janela;
    QString recusa_trava;
    bool recusa_usuarios = false;
    std::unique_ptr<Tfrm_Usu_Log> usuarios;
    try {
        Identifica_Maquina(ambiente.leitor_serial);
        platform::ui::SetTitle(QStringLiteral("Vindara - Atualização da Base de Dados"));
        try {
            modulo = ambiente.cria_dm();
            if (ambiente.conexao)
                modulo->FDConnection.Params() = *ambiente.conexao;
            if (ambiente.diario)
                modulo->FDConnection.SetJournal(ambiente.diario);
            dm = modulo.get();
        } catch (const platform::Exception& erro) {
            Err_Dm = true;
            Des_Err = QStringLiteral("DESCRIÇÃO DO ERRO:\r\n") + erro.message();
        }
        if (!Err_Dm) {
            Registra(ambiente, QStringLiteral("conexao"),
                     Conexao_Sem_Senha(dm->FDConnection.Params()));
            vigia = ambiente.cria_vigia(dm->FDConnection.Params(), dm->FDConnection.Journal());
            dm->FDConnection.SetWatch(vigia.get());
            Le_Empresa(*dm);
            Le_Versao_Dados(*dm);
            Registra_Instalacao(ambiente);
            trava = ambiente.cria_trava(dm->FDConnection);
            recusa_trava = Toma_Trava(
                ambiente, *trava, dm->FDConnection.Param(QStringLiteral("User_Name")).toUpper());
            if (recusa_trava.isEmpty()) {
                if (ambiente.terminal) {
                    ambiente.terminal->Cria(*ambiente.plano);
                    if (Tes_Usu_Log && !Maq_Sup) {
                        try {
                            recusa_usuarios = !ambiente.terminal->Verifica_Usuarios_Logados(
                                *dm, ambiente.encerra_processo, ambiente.desconectar_usuarios,
                                ambiente.simulacao);
                        } catch (const platform::Exception& erro) {
                            Err_Usu_Log = true;
                            Des_Err = Erro_Usuarios_Logados(erro);
                        }
                    }
                } else {
                    janela = std::make_unique<Tfrm_Mnt>(*dm, *ambiente.plano);
                    frm_Mnt = janela.get();
                    if (Tes_Usu_Log && !Maq_Sup) {
                        try {
                            usuarios =
                                std::make_unique<Tfrm_Usu_Log>(*dm, ambiente.encerra_processo);
                            frm_Usu_Log = usuarios.get();
                            if (Tem_Usu_Log)
                                frm_Usu_Log->exec();
                        } catch (const platform::Exception& erro) {
                            Err_Usu_Log = true;
                            Des_Err = Erro_Usuarios_Logados(erro);
                        }
                    }
                }
            }
        }
    } catch (...) {
        Err_Des = true;
        Des_Err = QStringLiteral("Ocorreu um erro desconhecido.\r\n\r\nContate ") + Con_Sup +
                  QStringLiteral(" para resolver o problema.");
        // The dialog keeps to its text; the administrator still learns the cause.
        Registra_Causa(ambiente, std::current_exception());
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
    if (!recusa_trava.isEmpty())
        Mensagem(240, recusa_trava);
    if (Tes_Usu_Log) {
        frm_Usu_Log = nullptr;
        usuarios.reset();
    }
    if (Err_Dm || Err_Usu_Log || Err_Des || !recusa_trava.isEmpty() || recusa_usuarios)
        platform::ui::Terminate();

    int codigo = Saida_Partida_Recusada;
    if (!platform::ui::Terminated()) {
        platform::ShortDateFormat() = QStringLiteral("dd/mm/yy");
        if (ambiente.terminal) {
            codigo = ambiente.simulacao ? ambiente.terminal->Simula(*dm, *ambiente.plano,
                                                                    ambiente.simula_como_oracle)
                                        : ambiente.terminal->Executa(*dm, *ambiente.plano);
        } else {
            centraliza(*janela);
            janela->show();
            janela->activateWindow();
            codigo = platform::ui::Run();
            if (janela->Execucao().Falhou() || janela->Execucao().Scripts_Falharam())
                codigo = Saida_Execucao_Falhou;
        }
    }
    const Atualizacao* execucao = janela              ? &janela->Execucao()
                                  : ambiente.terminal ? ambiente.terminal->Execucao()
                                                      : nullptr;
    Registra_Fim(ambiente, Resultado(execucao), dialogos_no_diario);
    frm_Mnt = nullptr;
    janela.reset();
    trava.reset();
    if (modulo)
        modulo->FDConnection.SetWatch(nullptr);
    vigia.reset();
    dm = nullptr;
    return codigo;
}
