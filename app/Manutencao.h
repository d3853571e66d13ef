#pragma once

#include "app/Maquina.h"
#include "platform/os/Process.h"
#include "update/Plano_Atualizacao.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Tdm;

// What the start-up takes from its surroundings; tests replace any of it.
struct Ambiente_Manutencao {
    QString executavel;                              // the program's own file name
    Leitor_Serial leitor_serial;                     // volume serial numbers
    std::function<std::unique_ptr<Tdm>()> cria_dm;   // builds the data module
    std::optional<QStringList> conexao;              // connection parameters chosen outside
    const Plano_Atualizacao* plano = nullptr;        // the build's plan
    platform::os::ProcessTreeEnder encerra_processo; // ends an ERP user's processes

    static Ambiente_Manutencao Do_Processo();
};

// The process's exit status. A failure never ends the process as a success would.
enum Saida_Manutencao : int {
    Saida_Sucesso = 0,          // the run went through, or the window closed without a run
    Saida_Execucao_Falhou = 1,  // a step failed, or the new version could not be recorded
    Saida_Partida_Recusada = 2, // the start-up failed and the update window never opened
};

// The main block: checks, identifies the machine, builds the data module and the update window,
// reports a failed start-up, and runs the message loop until the update window closes.
// Answers the process's exit status.
int Manutencao(const Ambiente_Manutencao& ambiente);
