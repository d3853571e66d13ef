/*
 * Terminal face of an update run. Its constructor makes its text dialogs the presenter and the
 * destructor restores the previous one. Cria and Verifica_Backup_Com prepare the run. Executa or
 * Simula then checks the version sequence, prints the header and the backup check and drives
 * Atualizacao. While the run goes on it receives the step callbacks: ShowStep records the caption,
 * StepStarted and StepEnded frame the step, ProcessMessages redraws one progress line, and Linha
 * adds lines under the step. That progress line is shared state: every other output first erases
 * it through apagaProgresso, so text never lands on top of a half-drawn count.
 */
#include "app/Tela_Texto.h"

#include "app/Manutencao.h"
#include "base/Data_Module.h"
#include "base/Estado_Inicio.h"
#include "logged_users/Usuarios_Logados.h"
#include "platform/Formats.h"
#include "shared/Mensagem.h"
#include "update/Identidade.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

// A progress line is rewritten at most this often, in milliseconds.
constexpr qint64 Intervalo_Progresso = 250;

// Singular only for exactly 1, so 0 and 2 both read "passos".
QString Passos(int quantidade) {
    return platform::FormatThousands(quantidade) +
           (quantidade == 1 ? QStringLiteral(" passo") : QStringLiteral(" passos"));
}

// The logins as the logged-users window shows them, in its five columns.
QString Linha_Usuario(const QString& pid, const QString& usuario, const QString& computador,
                      const QString& trs, const QString& logon) {
    // Negative field widths left-justify, so "PID" is padded to 8 characters and so on. trimmed
    // drops the padding left when the last columns are empty, and the two-space indent is added
    // afterwards.
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(pid, -8)
        .arg(usuario, -16)
        .arg(computador, -24)
        .arg(trs, -4)
        .arg(logon)
        .trimmed()
        .prepend(QStringLiteral("  "));
}

// A null logon gives an empty column instead of a converted date.
QString Logon(const platform::db::Field& campo) {
    return campo.IsNull() ? QString() : platform::RegionalDateTime(campo.AsDateTime());
}

} // namespace

// anterior_ holds the presenter that the text dialogs replace here, for the destructor to put
// back.
Tela_Texto::Tela_Texto(QTextStream& saida, QTextStream& erros, bool interativo,
                       std::function<int()> colunas)
    : saida_(saida), erros_(erros), interativo_(interativo), colunas_(std::move(colunas)),
      dialogos_(saida, erros), anterior_(platform::dialogs::SetPresenter(&dialogos_)) {
    // The overall count runs up to the plan's number of steps.
    total_.SetMaxValue(Plano_Atualizacao::Numero_Etapas);
}

Tela_Texto::~Tela_Texto() {
    platform::dialogs::SetPresenter(anterior_);
}

// Copies the plan's options into the start-up globals, which imprimeCabecalho and the checks read
// later.
void Tela_Texto::Cria(const Plano_Atualizacao& plano) {
    Tes_Usu_Log = plano.testa_usuarios_logados;
    Val_Atu_Ver = plano.valida_atualiza_versao;
    Ver_Dad_Fut = plano.versao_futura;
}

// Only when this is called does backup_ hold a value; without it, Executa and Simula skip the
// backup check.
void Tela_Texto::Verifica_Backup_Com(int limite_horas, bool sem_backup_recente) {
    backup_.emplace(limite_horas);
    sem_backup_recente_ = sem_backup_recente;
}

bool Tela_Texto::Verifica_Usuarios_Logados(Tdm& dados,
                                           const platform::os::ProcessTreeEnder& encerra,
                                           bool desconectar, bool simulacao) {
    // With no one logged in, nothing is printed and the run may go on.
    const QVector<Usuario_Logado> usuarios = Le_Usuarios_Logados(dados);
    if (usuarios.isEmpty())
        return true;
    saida_ << "Usuários logados:\n"
           << Linha_Usuario(QStringLiteral("PID"), QStringLiteral("USUÁRIO"),
                            QStringLiteral("COMPUTADOR"), QStringLiteral("TRS"),
                            QStringLiteral("LOGON"))
           << '\n';
    for (const Usuario_Logado& u : usuarios)
        saida_ << Linha_Usuario(u.pid.AsString(), u.usuario.AsString(), u.computador.AsString(),
                                u.trs.AsString(), Logon(u.logon))
               << '\n';
    saida_.flush();
    // A dry run lists the logins but disconnects no one, and goes on whether or not
    // --desconectar-usuarios was given.
    if (simulacao) {
        saida_ << "Simulação: ninguém foi desconectado.\n";
        saida_.flush();
        return true;
    }
    // The refusal goes through the presenter, which here is this view's text dialogs.
    if (!desconectar) {
        platform::dialogs::Presenter().ShowMessage(
            QStringLiteral("Há usuários conectados ao sistema: a atualização não foi "
                           "executada.\r\nDesconecte-os, ou execute com --desconectar-usuarios "
                           "para que este programa os desconecte."));
        return false;
    }
    // Each user is reported, and the output flushed, as soon as they are disconnected, so the
    // users already handled stay on screen if a later disconnection throws.
    for (const Usuario_Logado& u : usuarios) {
        Desconecta_Usuario(dados, encerra, u.pid, u.computador);
        saida_ << "Desconectado: " << u.usuario.AsString() << " em " << u.computador.AsString()
               << " (PID " << u.pid.AsString() << ")\n";
        saida_.flush();
    }
    return true;
}

bool Tela_Texto::podeExecutar(const Plano_Atualizacao& plano) {
    // The sequence check runs only when the plan validates the version; a true answer refuses with
    // message 265 and the text left in Des_Err.
    if (plano.valida_atualiza_versao && Verifica_Sequencia(plano)) {
        ShowMessage(265, QStringLiteral("\r\n") + Des_Err);
        return false;
    }
    return true;
}

void Tela_Texto::imprimeCabecalho() {
    // Failure reporting stays off for the header and the normal run; it is turned on again only
    // where a failure is shown.
    dialogos_.ReportFailures(false);
    saida_ << "Empresa: " << CompanyCaption() << '\n'
           << "Versão atual: " << Ver_Dad_Atu << '\n'
           << "Versão futura: "
           << (Val_Atu_Ver ? QString::number(Ver_Dad_Fut)
                           : QStringLiteral("não gravada por esta atualização"))
           << '\n';
    saida_.flush();
}

// Shared by the real run and the dry run. An exception erases the progress line, turns failure
// reporting on and is shown, giving exit 1. A run that ends with Erro set or with failed backup
// scripts also exits with 1.
int Tela_Texto::executa() {
    try {
        execucao_->Executa();
    } catch (const std::exception& erro) {
        apagaProgresso();
        dialogos_.ReportFailures(true);
        platform::dialogs::ShowException(erro);
        return Saida_Execucao_Falhou;
    }
    return execucao_->Erro || execucao_->Scripts_Falharam() ? Saida_Execucao_Falhou : Saida_Sucesso;
}

// Order of the start-up: version sequence, header, backup check, then the run. Any refusal before
// the run gives exit 2.
int Tela_Texto::Executa(Tdm& dados, const Plano_Atualizacao& plano) {
    if (!podeExecutar(plano))
        return Saida_Partida_Recusada;
    imprimeCabecalho();
    // --sem-backup-recente turns a missing recent backup from a refusal into a run that goes on.
    if (backup_ && !backup_->No_Terminal(dados,
                                         sem_backup_recente_ ? Verifica_Backup::Sem_Recente::Segue
                                                             : Verifica_Backup::Sem_Recente::Recusa,
                                         saida_, erros_))
        return Saida_Partida_Recusada;
    // Kept as a member so the run can still be read after it ends, through Execucao and the
    // summary.
    execucao_ = std::make_unique<Atualizacao>(*this, dados, plano);
    return executa();
}

int Tela_Texto::Simula(Tdm& dados, const Plano_Atualizacao& plano, bool como_oracle) {
    if (!podeExecutar(plano))
        return Saida_Partida_Recusada;
    imprimeCabecalho();
    // The answer is ignored: in a dry run the backup check only warns.
    if (backup_)
        backup_->No_Terminal(dados, Verifica_Backup::Sem_Recente::Simula, saida_, erros_);
    simulacao_ = std::make_unique<Simulacao>(dados, *this, *this, como_oracle);
    Simulacao& simulacao = *simulacao_;
    saida_ << "Simulação: nada será gravado";
    // Only steps 21 and 22 need the report folder. If it cannot be created, the "nada será
    // gravado" line is closed with a full stop before the error, and the start-up is refused.
    if (plano.Ligada(21) || plano.Ligada(22)) {
        if (QString problema; !simulacao.Cria_Pasta_Relatorios(problema)) {
            saida_ << ".\n";
            saida_.flush();
            erros_ << "manutencao: a pasta temporária dos relatórios não pôde ser criada: "
                   << problema << '\n';
            erros_.flush();
            return Saida_Partida_Recusada;
        }
        // No full stop: the path is copied from the screen as it stands.
        saida_ << "; relatórios em " << simulacao.Pasta_Relatorios() << '\n';
    } else {
        saida_ << ".\n";
    }
    saida_.flush();

    // The simulation is attached to the run before it starts, so every statement of the run goes
    // through it.
    execucao_ = std::make_unique<Atualizacao>(*this, dados, plano);
    execucao_->Simula(simulacao);
    // Starts as a failure so that an exception from Inicia, which skips executa, still exits with
    // 1.
    int codigo = Saida_Execucao_Falhou;
    try {
        simulacao.Inicia();
        codigo = executa();
    } catch (const std::exception& erro) {
        dialogos_.ReportFailures(true);
        platform::dialogs::ShowException(erro);
    }
    // Should the rollback fail, the session is abandoned and the database undoes the open
    // transaction once this process has ended; the run has failed.
    bool desfeita = true;
    // Rolled back only if the simulation actually began; a failed rollback also forces exit 1.
    if (simulacao.Iniciada()) {
        try {
            simulacao.Desfaz();
        } catch (const std::exception& erro) {
            dialogos_.ReportFailures(true);
            platform::dialogs::ShowException(erro);
            codigo = Saida_Execucao_Falhou;
            desfeita = false;
        }
    }
    // The summary is printed after every dry run that got this far, failed or not.
    imprimeResumo(simulacao, codigo, desfeita);
    return codigo;
}

QString Tela_Texto::CompanyCaption() const {
    // Upper-cased by the rules of the current locale.
    return QLocale().toUpper(TVindaraToStr(Ide_Emp));
}

// Only records the caption; it is printed when the step ends, in the progress line and before the
// first Linha.
void Tela_Texto::ShowStep(const QString& caption) {
    etapa_ = caption;
}

// Resets the per-step flags. Invalidating the timer makes the first ProcessMessages of the step
// draw at once.
void Tela_Texto::StepStarted() {
    apagaProgresso();
    etapa_aberta_ = true;
    etapa_com_linhas_ = false;
    ultimo_progresso_.invalidate();
}

// A failure is kept for the dry run's final line, for example "09 - PREENCHE CAMPO, no passo 12".
void Tela_Texto::StepEnded(int passes, StepOutcome outcome) {
    etapa_aberta_ = false;
    if (outcome == StepOutcome::Failed)
        falha_ = QStringLiteral("%1, no passo %2").arg(etapa_, platform::FormatThousands(passes));
    apagaProgresso();
    saida_ << etapa_ << ": "
           << (outcome == StepOutcome::Failed
                   ? QStringLiteral("falhou no passo ") + platform::FormatThousands(passes)
                   : Passos(passes))
           << '\n';
    saida_.flush();
}

// On a terminal: "09 - PREENCHE CAMPO: 50 de 100", rewritten in place a few times a second.
void Tela_Texto::ProcessMessages() {
    // Events are processed on every call, even when the line is not redrawn.
    QCoreApplication::processEvents();
    // Redraws only on an interactive terminal, inside an open step, and no more than once every
    // 250 ms.
    if (!interativo_ || !etapa_aberta_ ||
        (ultimo_progresso_.isValid() && ultimo_progresso_.elapsed() < Intervalo_Progresso))
        return;
    ultimo_progresso_.start();
    // Spaces, not a terminal's control sequence, cover a longer line left before: any console
    // shows them alike.
    // A line as wide as the terminal would wrap, and the next one would leave it behind: the
    // caption gives way to the count.
    const QString contagem = platform::FormatThousands(parcial_.Progress()) +
                             QStringLiteral(" de ") +
                             platform::FormatThousands(parcial_.MaxValue());
    QString linha = etapa_ + QStringLiteral(": ") + contagem;
    // With 40 columns and the count "50 de 100" (9 characters), legenda is 40 - 1 - 9 - 2 = 28, so
    // the caption is cut to 28 characters and the line stays under 40. When legenda is not
    // positive, the count alone is cut to colunas - 1; with no column count (0) or a width of 1,
    // nothing is cut.
    if (const int colunas = colunas_ ? colunas_() : 0; colunas > 1 && linha.size() >= colunas) {
        const qsizetype legenda = colunas - 1 - contagem.size() - 2;
        linha = legenda > 0 ? etapa_.left(legenda).trimmed() + QStringLiteral(": ") + contagem
                            : contagem.left(colunas - 1);
    }
    // Padding to the previous width covers whatever a longer earlier line left behind; the new
    // length is then recorded for the next redraw and for apagaProgresso.
    saida_ << '\r' << linha.leftJustified(largura_progresso_);
    saida_.flush();
    largura_progresso_ = linha.size();
}

// Nothing is written unless a progress line is on screen; otherwise it is overwritten with spaces
// and the cursor returns to the start of the line.
void Tela_Texto::apagaProgresso() {
    if (largura_progresso_ == 0)
        return;
    saida_ << '\r' << QString(largura_progresso_, u' ') << '\r';
    saida_.flush();
    largura_progresso_ = 0;
}

std::uint16_t Tela_Texto::ShowMessage(std::uint16_t number, const QString& extra) {
    // Every message starts on a clean line, even one that is then suppressed.
    apagaProgresso();
    // A dry run ends in words of its own: nothing was carried out.
    if (simulacao_ && number == 261)
        return platform::dialogs::mrOk;
    // Message 265 reports a failed run, so failure reporting is turned on for it.
    if (number == 265)
        dialogos_.ReportFailures(true);
    return Mensagem(number, extra);
}

QString Tela_Texto::TargetVersionText() const {
    return platform::FormatWhole(Ver_Dad_Fut);
}

// Under the step's caption, printed before the first of them.
void Tela_Texto::Linha(const QString& linha) {
    // The first Linha of an open step prints the caption on its own line. The lines follow
    // indented, and StepEnded prints the caption again with its count.
    apagaProgresso();
    if (etapa_aberta_ && !etapa_com_linhas_) {
        etapa_com_linhas_ = true;
        saida_ << etapa_ << '\n';
    }
    saida_ << "  " << linha << '\n';
    saida_.flush();
}

// Message 265 that follows names the step, the pass and the database's message.
void Tela_Texto::Instrucao_Falhou(const QString& instrucao) {
    apagaProgresso();
    // simplified folds a statement spread over several lines into a single line of standard error.
    erros_ << "Instrução que falhou: " << instrucao.simplified() << '\n';
    erros_.flush();
}

// The last line, in place of the run's final message: journaled as that one is.
void Tela_Texto::imprimeResumo(const Simulacao& simulacao, int codigo, bool desfeita) {
    // The final line is chosen in this order: a rollback that failed, then an interrupted run,
    // then the step failure recorded by StepEnded, then any other non-zero status.
    for (const QString& linha : simulacao.Resumo())
        saida_ << linha << '\n';
    saida_.flush();
    QString fim = QStringLiteral("Simulação concluída sem erros: nada foi gravado.");
    if (!desfeita)
        fim = QStringLiteral("Simulação falhou: a transação não pôde ser desfeita nesta sessão; a "
                             "base de dados a desfaz quando este programa terminar.");
    else if (execucao_ && execucao_->Interrompida())
        fim = QStringLiteral("Simulação interrompida: nada foi gravado.");
    else if (!falha_.isEmpty())
        fim = QStringLiteral("Simulação falhou em %1: nada foi gravado.").arg(falha_);
    else if (codigo != Saida_Sucesso)
        fim = QStringLiteral("Simulação falhou: nada foi gravado.");
    // The final line is shown through the presenter with failure reporting off.
    dialogos_.ReportFailures(false);
    platform::dialogs::Presenter().ShowMessage(fim);
}
