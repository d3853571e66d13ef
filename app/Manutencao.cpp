#include "app/Manutencao.h"

#include "app/Diario.h"
#include "app/Execucao_Anterior.h"
#include "app/Tela_Texto.h"
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/db/DatabaseError.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/os/System.h"
#include "shared/Configuracao.h"
#include "shared/Mensagem.h"
#include "update/Identidade.h"
#include "update/Simulacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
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

// A holder of this machine whose process is gone left its session behind, waiting in a statement
// that has yet to end: said, with the session a DBA would end. Empty otherwise.
QString Titular_Terminado(const platform::db::LockHolder& titular) {
    bool numero = false;
    const qint64 processo = titular.process.toLongLong(&numero);
    const QString maquina = titular.machine.section(u'\\', -1);
    if (!numero || maquina.compare(QSysInfo::machineHostName(), Qt::CaseInsensitive) != 0 ||
        platform::os::ProcessIsRunning(processo))
        return {};
    return QStringLiteral("\r\no processo %1 já terminou; a sessão dele no banco de dados ainda "
                          "está ativa (%2)\r\n")
        .arg(titular.process,
             titular.session.isEmpty() ? QStringLiteral("sessão desconhecida") : titular.session);
}

// Oracle tells a failed block over several lines: where ("ORA-06550: line 1, column 7:"), then
// why ("PLS-00201: identifier 'DBMS_LOCK' must be declared"), and so on for each follow-up
// ("PL/SQL: Statement ignored"). The lines that carry an error code, on one line, each with the
// line that says where when there is one, each once; the first line when none carries a code.
QString Causa_Em_Uma_Linha(const QString& mensagem) {
    static const QRegularExpression codigo(QStringLiteral(R"(\b(ORA|PLS)-\d{5}\b)"));
    const auto tem_codigo = [](const QString& linha) { return codigo.match(linha).hasMatch(); };
    QStringList linhas;
    for (const QString& linha : mensagem.split(u'\n', Qt::SkipEmptyParts))
        linhas.append(linha.trimmed());
    QStringList causa;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        QString parte = linhas[i];
        if (!tem_codigo(parte))
            continue;
        if (parte.endsWith(u':')) {
            if (!tem_codigo(linhas.value(i + 1)))
                continue;
            parte += u' ' + linhas[++i];
        }
        if (!causa.contains(parte))
            causa.append(parte);
    }
    return causa.isEmpty() ? linhas.value(0) : causa.join(u' ');
}

// A notice on standard error and in the journal, the run going on.
void Aviso(const Ambiente_Manutencao& ambiente, const QString& aviso) {
    QTextStream(stderr) << "manutencao: aviso: "
                        << QString(aviso).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                        << Qt::endl;
    if (ambiente.diario)
        ambiente.diario->Note(QStringLiteral("AVISO"), {aviso});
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
                              "programa.\r\n\r\nMáquina: %1\r\nProcesso: %2\r\n%3\r\nAguarde o "
                              "fim dessa atualização antes de executar outra.")
            .arg(ou_desconhecido(titular.machine), ou_desconhecido(titular.process),
                 Titular_Terminado(titular));
    } catch (const platform::db::DatabaseError& erro) {
        if (erro.kind() == platform::db::ErrorKind::NoPrivilege) {
            const QString aviso =
                QStringLiteral("o usuário %1 não tem permissão para a trava que impede duas "
                               "atualizações simultâneas desta base de dados (%2); a atualização "
                               "segue sem ela. Para ativá-la: GRANT EXECUTE ON SYS.DBMS_LOCK TO %1")
                    .arg(dono, Causa_Em_Uma_Linha(erro.message()));
            Aviso(ambiente, aviso);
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
    if (execucao->Interrompida())
        return QStringLiteral("interrompida");
    if (execucao->Falhou())
        return QStringLiteral("falha");
    return execucao->Scripts_Falharam() ? QStringLiteral("sucesso, sem os scripts de backup")
                                        : QStringLiteral("sucesso");
}

void Registra_Fim(const Ambiente_Manutencao& ambiente, const QString& resultado,
                  const std::optional<Dialogos_No_Diario>& dialogos) {
    if (!ambiente.diario)
        return;
    ambiente.diario->Note(QStringLiteral("FIM"), {resultado, dialogos->Ultimo_Texto()});
    ambiente.diario->Sync();
}

// A run stopped on request: one line on standard error, and the journal's end, each with where it
// stopped.
void Registra_Interrupcao(const Ambiente_Manutencao& ambiente, const Atualizacao& execucao) {
    QString onde;
    if (ambiente.diario) {
        const platform::db::StatementRecord ultima = ambiente.diario->LastSent();
        if (ultima.step != 0)
            onde = QStringLiteral("na etapa %1, passo %2, na instrução: %3")
                       .arg(ultima.step, 2, 10, QLatin1Char('0'))
                       .arg(ultima.pass)
                       .arg(Simulacao::Uma_Linha(ultima.statement));
    }
    const QString texto =
        QStringLiteral("%1 interrompida por %2%3; %4")
            .arg(ambiente.simulacao ? QStringLiteral("simulação") : QStringLiteral("atualização"),
                 execucao.Interrupcao(), onde.isEmpty() ? QString() : u' ' + onde,
                 ambiente.simulacao ? QStringLiteral("a base de dados desfaz a sua transação")
                                    : QStringLiteral("a base de dados deve ser restaurada do "
                                                     "backup antes de uma nova atualização"));
    QTextStream(stderr) << "manutencao: " << texto << Qt::endl;
    if (!ambiente.diario)
        return;
    ambiente.diario->Note(QStringLiteral("FIM"), {QStringLiteral("interrompida"), texto});
    ambiente.diario->Sync();
}

// The terminal as the run's face: the view the program made before the start-up, the run at once.
class Vista_Terminal : public Vista_Manutencao {
public:
    Vista_Terminal(Tdm& dados, const Ambiente_Manutencao& ambiente)
        : tela_(*ambiente.terminal), dados_(dados), ambiente_(ambiente) {
        tela_.Cria(*ambiente.plano);
        tela_.Verifica_Backup_Com(ambiente.limite_backup(), ambiente.sem_backup_recente);
    }

    bool Verifica_Usuarios_Logados() override {
        return tela_.Verifica_Usuarios_Logados(dados_, ambiente_.encerra_processo,
                                               ambiente_.desconectar_usuarios, ambiente_.simulacao);
    }
    int Executa() override {
        return ambiente_.simulacao
                   ? tela_.Simula(dados_, *ambiente_.plano, ambiente_.simula_como_oracle)
                   : tela_.Executa(dados_, *ambiente_.plano);
    }
    const Atualizacao* Execucao() const override { return tela_.Execucao(); }

private:
    Tela_Texto& tela_;
    Tdm& dados_;
    const Ambiente_Manutencao& ambiente_;
};

// The data module, reachable as dm for as long as it lives.
class Modulo_Do_Processo {
public:
    explicit Modulo_Do_Processo(std::unique_ptr<Tdm> modulo) : modulo_(std::move(modulo)) {
        dm = modulo_.get();
    }
    ~Modulo_Do_Processo() { dm = nullptr; }
    Modulo_Do_Processo(const Modulo_Do_Processo&) = delete;
    Modulo_Do_Processo& operator=(const Modulo_Do_Processo&) = delete;

    Tdm& Dados() { return *modulo_; }

private:
    std::unique_ptr<Tdm> modulo_;
};

// The lock watch, on the connection it watches for as long as it lives.
class Vigia_Na_Conexao {
public:
    Vigia_Na_Conexao(platform::db::Connection& conexao, std::unique_ptr<Vigia_Bloqueio> vigia)
        : conexao_(conexao), vigia_(std::move(vigia)) {
        conexao_.SetWatch(vigia_.get());
    }
    ~Vigia_Na_Conexao() { conexao_.SetWatch(nullptr); }
    Vigia_Na_Conexao(const Vigia_Na_Conexao&) = delete;
    Vigia_Na_Conexao& operator=(const Vigia_Na_Conexao&) = delete;

private:
    platform::db::Connection& conexao_;
    std::unique_ptr<Vigia_Bloqueio> vigia_;
};

// What the start-up builds, kept until the program ends. Members go in the reverse of their order
// here: the run's face, then the lock, then the watch, which leaves the connection as it goes, and
// the data module last.
struct Sessao_Manutencao {
    std::optional<Modulo_Do_Processo> modulo;
    std::optional<Vigia_Na_Conexao> vigia;
    std::unique_ptr<platform::db::SessionLock> trava;
    std::unique_ptr<Vista_Manutencao> vista;
};

// The refusals the start-up answers itself; the others are the system's flags (Err_Dm, Err_Usu_Log,
// Err_Des) with Des_Err.
struct Recusas {
    QString trava;                  // the lock's refusal, as message 240 tells it
    bool execucao_anterior = false; // the last run's end was not confirmed
    bool usuarios = false;          // the logged users refused the run
};

std::unique_ptr<Tdm> Cria_Modulo(const Ambiente_Manutencao& ambiente) {
    auto modulo = ambiente.cria_dm();
    if (ambiente.conexao)
        modulo->FDConnection.Params() = *ambiente.conexao;
    if (ambiente.diario)
        modulo->FDConnection.SetJournal(ambiente.diario);
    return modulo;
}

// The last run on this database, as the journals tell it: after an interrupted one the database
// must have been restored, and a complete one runs again only when asked, unless the build's
// version check already decides. A dry run only tells. Answers false when the start-up stops.
bool Verifica_Execucao_Anterior(const Ambiente_Manutencao& ambiente, const QString& conexao) {
    const Leitura_Diarios leitura = Le_Ultima_Execucao(ambiente.pastas_diario, conexao);
    for (const QString& ilegivel : leitura.ilegiveis)
        Aviso(ambiente, QStringLiteral("diário de execução ignorado, %1").arg(ilegivel));
    if (!leitura.ultima)
        return true;
    const Execucao_Anterior& anterior = *leitura.ultima;
    if (anterior.Completa() && (ambiente.plano->valida_atualiza_versao ||
                                anterior.plano != Descricao_Plano(*ambiente.plano)))
        return true;
    const QString relato = Relato_Execucao_Anterior(anterior);
    const QString arquivo = QDir::toNativeSeparators(anterior.arquivo);
    const QString confirmacao =
        anterior.Completa()
            ? QStringLiteral("a atualização concluída (%1) é executada de novo").arg(arquivo)
            : QStringLiteral("a base de dados foi restaurada depois da atualização de %1")
                  .arg(arquivo);
    if (ambiente.simulacao) {
        Aviso(ambiente, relato);
        return true;
    }
    const bool confirmada =
        ambiente.terminal && (anterior.Completa() ? ambiente.repetir : ambiente.base_restaurada);
    QString pergunta;
    if (ambiente.terminal)
        pergunta = anterior.Completa() ? QStringLiteral("Para executá-la de novo: --repetir")
                                       : QStringLiteral("Depois de restaurá-la: --base-restaurada");
    else
        pergunta = anterior.Completa() ? QStringLiteral("Deseja executá-la de novo?")
                                       : QStringLiteral("A base de dados já foi restaurada?");
    if (!confirmada &&
        Mensagem(242, relato + QStringLiteral("\r\n\r\n") + pergunta) != platform::dialogs::mrYes)
        return false;
    if (ambiente.diario)
        ambiente.diario->Note(QStringLiteral("AVISO"), {confirmacao});
    return true;
}

// The option "Testa usuários logados" as the plan stores it, outside a support machine.
void Verifica_Usuarios_Logados(const Ambiente_Manutencao& ambiente, Vista_Manutencao& vista,
                               Recusas& recusas) {
    if (!ambiente.plano->testa_usuarios_logados || Maq_Sup)
        return;
    try {
        recusas.usuarios = !vista.Verifica_Usuarios_Logados();
    } catch (const platform::Exception& erro) {
        Err_Usu_Log = true;
        Des_Err = Erro_Usuarios_Logados(erro);
    }
}

// The terminal when the program made one, the update window otherwise.
std::unique_ptr<Vista_Manutencao> Escolhe_Vista(Tdm& dados, const Ambiente_Manutencao& ambiente) {
    if (ambiente.terminal)
        return std::make_unique<Vista_Terminal>(dados, ambiente);
    return ambiente.cria_janela(dados, ambiente);
}

// From the data module on: the installation, the run lock, the run's face and the logged users.
void Prepara_Execucao(const Ambiente_Manutencao& ambiente, Sessao_Manutencao& sessao,
                      Recusas& recusas) {
    try {
        sessao.modulo.emplace(Cria_Modulo(ambiente));
    } catch (const platform::Exception& erro) {
        Err_Dm = true;
        Des_Err = QStringLiteral("DESCRIÇÃO DO ERRO:\r\n") + erro.message();
        return;
    }
    Tdm& dados = sessao.modulo->Dados();
    auto& conexao = dados.FDConnection;
    Registra(ambiente, QStringLiteral("conexao"), Conexao_Sem_Senha(conexao.Params()));
    sessao.vigia.emplace(conexao, ambiente.cria_vigia(conexao.Params(), conexao.Journal()));
    conexao.SetLockLimit(Espera_Maxima_Bloqueio());
    Le_Empresa(dados);
    Le_Versao_Dados(dados);
    Registra_Instalacao(ambiente);
    sessao.trava = ambiente.cria_trava(conexao);
    recusas.trava =
        Toma_Trava(ambiente, *sessao.trava, conexao.Param(QStringLiteral("User_Name")).toUpper());
    if (!recusas.trava.isEmpty())
        return;
    recusas.execucao_anterior =
        !Verifica_Execucao_Anterior(ambiente, Conexao_Sem_Senha(conexao.Params()));
    if (recusas.execucao_anterior)
        return;
    sessao.vista = Escolhe_Vista(dados, ambiente);
    Verifica_Usuarios_Logados(ambiente, *sessao.vista, recusas);
}

// The start-up's checks, each building what the run keeps in sessao. Answers the refusals the
// start-up answers itself.
Recusas Verifica_Inicio(const Ambiente_Manutencao& ambiente, Sessao_Manutencao& sessao) {
    Recusas recusas;
    try {
        if (!ambiente.erro_previo.isEmpty())
            throw platform::Exception(ambiente.erro_previo);
        Identifica_Maquina(ambiente.leitor_serial);
        platform::dialogs::SetTitle(QStringLiteral("Vindara - Atualização da Base de Dados"));
        Prepara_Execucao(ambiente, sessao, recusas);
    } catch (...) {
        Err_Des = true;
        Des_Err = QStringLiteral("Ocorreu um erro desconhecido.\r\n\r\nContate ") + Con_Sup +
                  QStringLiteral(" para resolver o problema.");
        // The dialog keeps to its text; the administrator still learns the cause.
        Registra_Causa(ambiente, std::current_exception());
    }
    return recusas;
}

// Each refusal in its dialog, in the order they have always come. Answers whether the run may
// start.
bool Informa_Recusas(const Recusas& recusas) {
    using platform::dialogs::Presenter;
    if (Err_Dm)
        Mensagem(253, QStringLiteral("\r\n") + Des_Err);
    if (Err_Usu_Log)
        Mensagem(265, QStringLiteral("\r\n") + Des_Err);
    if (Err_Des)
        Presenter().MessageDlg({Des_Err,
                                platform::dialogs::DialogKind::Information,
                                {platform::dialogs::Button::OK},
                                platform::dialogs::Button::OK});
    if (!recusas.trava.isEmpty())
        Mensagem(240, recusas.trava);
    if (Err_Dm || Err_Usu_Log || Err_Des || !recusas.trava.isEmpty() || recusas.execucao_anterior ||
        recusas.usuarios)
        platform::os::Terminate();
    return !platform::os::Terminated();
}

} // namespace

int Manutencao(const Ambiente_Manutencao& ambiente) {
    std::optional<Dialogos_No_Diario> dialogos_no_diario;
    if (ambiente.diario)
        dialogos_no_diario.emplace(*ambiente.diario);
    Registra_Programa(ambiente);

    if (platform::os::ExtractFilePath(ambiente.executavel).left(2) == QLatin1String("\\\\")) {
        platform::dialogs::Presenter().ShowMessage(
            QStringLiteral("Só é permitida a execução deste programa no SERVIDOR"));
        Registra_Fim(ambiente, QStringLiteral("recusada"), dialogos_no_diario);
        // A network start path ends the desktop tool quietly, as it always has; a script must not
        // read it as a success.
        return ambiente.terminal ? Saida_Partida_Recusada : Saida_Sucesso;
    }

    Sessao_Manutencao sessao;
    int codigo = Saida_Partida_Recusada;
    if (Informa_Recusas(Verifica_Inicio(ambiente, sessao))) {
        platform::ShortDateFormat() = QStringLiteral("dd/mm/yy");
        codigo = sessao.vista->Executa();
    }
    const Atualizacao* execucao = sessao.vista ? sessao.vista->Execucao() : nullptr;
    if (execucao && execucao->Interrompida()) {
        Registra_Interrupcao(ambiente, *execucao);
        return Saida_Execucao_Falhou;
    }
    Registra_Fim(ambiente, Resultado(execucao), dialogos_no_diario);
    return codigo;
}
