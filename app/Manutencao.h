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

// The main block: checks, identifies the machine, builds the data module and the update window,
// reports a failed start-up, and runs the message loop until the update window closes.
// Answers the process's exit code.
int Manutencao(const Ambiente_Manutencao& ambiente);
