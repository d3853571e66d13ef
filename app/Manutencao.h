#pragma once

#include "app/Maquina.h"
#include "app/Vigia_Bloqueio.h"
#include "platform/db/SessionLock.h"
#include "platform/os/Process.h"
#include "shared/Configuracao.h"
#include "update/Plano_Atualizacao.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Atualizacao;
class Tdm;
class Tela_Texto;

// The face the start-up gives the run once the installation is read and the run lock taken: the
// update window or the terminal.
class Vista_Manutencao {
public:
    virtual ~Vista_Manutencao() = default;
    // With the option "Testa usuários logados": false when the logged users refuse the run. A
    // failure to read them leaves as an exception.
    virtual bool Verifica_Usuarios_Logados() = 0;
    // The window until it closes, or the run from the terminal. Answers the exit status.
    virtual int Executa() = 0;
    // The run, once there is one.
    virtual const Atualizacao* Execucao() const = 0;
};

// What the start-up takes from its surroundings; tests replace any of it.
struct Ambiente_Manutencao {
    QString executavel;                            // the program's own file name
    Leitor_Serial leitor_serial;                   // volume serial numbers
    std::function<std::unique_ptr<Tdm>()> cria_dm; // builds the data module
    std::optional<QStringList> conexao;            // connection parameters chosen outside
    const Plano_Atualizacao* plano = nullptr;      // the build's plan
    platform::db::JournalSink* diario = nullptr;   // the run journal, when there is one
    // One run at a time per schema: the lock is taken once the installation has been read.
    std::function<std::unique_ptr<platform::db::SessionLock>(platform::db::Connection&)>
        cria_trava = Trava_Execucao;
    // Watches the run's statements for waits on another session's lock, from the first one on.
    std::function<std::unique_ptr<Vigia_Bloqueio>(const QStringList& conexao,
                                                  platform::db::JournalSink* diario)>
        cria_vigia = Vigia_Do_Processo;
    // Set for a run from the terminal: this view replaces the window and the run starts at once.
    Tela_Texto* terminal = nullptr;
    // Builds the update window's face otherwise; the widgets library has it (Janela_Manutencao).
    std::function<std::unique_ptr<Vista_Manutencao>(Tdm& dados,
                                                    const Ambiente_Manutencao& ambiente)>
        cria_janela;
    // From the terminal: a dry run in place of the run (with Oracle's rule of what cannot be
    // rolled back applied on any database when asked), and the logged-in users disconnected
    // instead of refusing the run.
    bool simulacao = false;
    bool simula_como_oracle = false;
    bool desconectar_usuarios = false;
    // Where the journals of this installation's runs are; the last run on this database is read
    // there before a new one starts. From the terminal, what answers its questions: the database
    // was restored after an interrupted run, or a complete run is to run again.
    QStringList pastas_diario;
    bool base_restaurada = false;
    bool repetir = false;
    platform::os::ProcessTreeEnder encerra_processo; // ends an ERP user's processes
    // The backup check as the run is about to start: its limit in hours, read as the run's face
    // is made (0 turns the check off), and, from the terminal, a run that goes on without a
    // recent backup.
    std::function<int()> limite_backup = Limite_Backup;
    bool sem_backup_recente = false;
    // What was found wrong before the start-up (no window system for the window): the start-up
    // fails with the general error, this its cause.
    QString erro_previo;

    static Ambiente_Manutencao Do_Processo();
    static std::unique_ptr<platform::db::SessionLock> Trava_Execucao(platform::db::Connection&);
};

// The process's exit status. A failure never ends the process as a success would.
enum Saida_Manutencao : int {
    Saida_Sucesso = 0,          // the run went through, or the window closed without a run
    Saida_Execucao_Falhou = 1,  // a step failed, the new version or the backup scripts could not
                                // be written
    Saida_Partida_Recusada = 2, // the start-up refused, or the command line was not understood
};

// The main block: checks, identifies the machine, builds the data module, takes the run lock,
// builds the update window, reports a failed start-up, and runs the message loop until the update
// window closes; from the terminal, runs the update at once instead. Answers the process's exit
// status.
int Manutencao(const Ambiente_Manutencao& ambiente);
