#pragma once

#include "update/Plano_Atualizacao.h"
#include "update/Primitivas.h"
#include "update/UpdateView.h"

#include <QString>
#include <QStringList>
#include <functional>

class Tdm;
namespace platform {
class Exception;
}

// How a step's frame departs from the usual one: where the partial gauge starts, its maximum (the
// number of passes) and work done once, after the caption, before the passes.
struct Forma_Quadro {
    int inicio = 0;
    int maximo = 100;
    std::function<void()> preparo;
};

// Set when the update window is created, from what is stored with it.
extern bool Tes_Usu_Log; // open the logged-users window at start-up
extern bool Val_Atu_Ver; // check the version sequence and write the new version
extern int Ver_Dad_Fut;  // the target data version

void Reinicia_Estado_Atualizacao();

// What a dry run does in place of what no rollback undoes: files, the new version and the backup
// scripts are listed, never touched; the reports go to a folder of their own.
class Simulacao_Atualizacao {
public:
    virtual ~Simulacao_Atualizacao() = default;
    virtual void Lista(const QString& linha) = 0;
    // Where the reports of steps 21 and 22 go, ending in a separator.
    virtual QString Pasta_Relatorios() const = 0;
};

// One update run: the 22 steps in order, each in the step frame, then the outcome.
class Atualizacao {
public:
    Atualizacao(UpdateView& tela, Tdm& dados, const Plano_Atualizacao& plano);
    virtual ~Atualizacao() = default;

    // Runs the update, once: a second call, or one while the run is going on, answers false.
    // Only a failure to record the new version leaves it, as an exception.
    bool Executa();
    bool Em_Andamento() const { return em_andamento_; }
    bool Executada() const { return executada_; }
    // A step failed, or the run went through but its new version could not be recorded.
    bool Falhou() const { return Erro || (executada_ && !em_andamento_ && !concluida_); }
    // The run went through, but its backup and restore scripts could not be written: those left
    // in the data folder are of an earlier version (message 239 said so).
    bool Scripts_Falharam() const { return scripts_falharam_; }
    // The run was stopped on request (Ctrl-C, SIGTERM, SIGHUP, the desktop session's end): the
    // statement under way was cancelled where the database allows, no later one was sent, and no
    // dialog tells the outcome. Its name says which request.
    bool Interrompida() const { return !interrupcao_.isEmpty(); }
    const QString& Interrupcao() const { return interrupcao_; }

    bool Erro = false; // a step, or the run, failed
    QString Num_Err;   // the failing pass, two line breaks, the message

    static QString Legenda_Etapa(int etapa);
    // Every notice the run shows in the update window's notice, but step 22's count of rows.
    static QStringList Avisos();

    // Makes this run a dry run; before Executa.
    void Simula(Simulacao_Atualizacao& simulacao) { simulacao_ = &simulacao; }

protected:
    using Corpo_Etapa = std::function<void(int passo)>;

    // Etapa_01 to Etapa_22, by number.
    virtual void Etapa(int numero);
    // The frame every step runs in: passes 1 to 100 on the partial gauge, failures recorded.
    void Quadro_Etapa(int numero, const Corpo_Etapa& corpo, const Forma_Quadro& forma = {});
    // Erro, and Num_Err: the pass the partial gauge shows, two line breaks, the message.
    void Registra_Falha(const platform::Exception& erro);

    // The installation's report folder; the dry run's own folder in a dry run.
    QString Pasta_Relatorios() const;

    UpdateView& tela;
    Tdm& dados;
    const Plano_Atualizacao& plano;
    Primitivas esquema;

private:
    void Executa_Etapas();
    void Grava_Resultado();
    void Registra_Resultado();
    void Informa_Resultado();
    void Marca_Passo(int etapa, int passo);

    void Etapa_01();
    void Etapa_02();
    void Etapa_03();
    void Etapa_04();
    void Etapa_05();
    void Etapa_06();
    void Etapa_07();
    void Etapa_08();
    void Etapa_09();
    void Etapa_10();
    void Etapa_11();
    void Etapa_12();
    void Etapa_13();
    void Etapa_14();
    void Etapa_15();
    void Etapa_16();
    void Etapa_17();
    void Etapa_18();
    void Etapa_19();
    void Etapa_20();
    void Etapa_21();
    void Etapa_22();
    // Step 22 within its frame: the romaneio report.
    void Relatorio_Estoque();

    Simulacao_Atualizacao* simulacao_ = nullptr;
    bool em_andamento_ = false;
    bool executada_ = false;
    bool concluida_ = false;
    bool scripts_falharam_ = false;
    QString interrupcao_;
};
