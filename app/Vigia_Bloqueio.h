#pragma once

#include "platform/db/LockWatch.h"
#include "platform/db/StatementWatch.h"

#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The watch's times.
struct Prazos_Vigia {
    qint64 aviso_ms = 5000;    // a statement that has waited this long for a lock is reported
    qint64 limite_ms = 600000; // and cancelled once it has waited this long; 0 never
    qint64 intervalo_ms = 500; // how often a running statement is looked at
};

// When one wait is reported: at the first notice, then each time at twice the last wait up to a
// minute, then every minute (5, 10, 20, 40, 60, 120 s, ...); at the limit, once, the cancel.
class Agenda_Espera {
public:
    enum class Acao { Nada, Avisa, Cancela };

    explicit Agenda_Espera(const Prazos_Vigia& prazos);
    Acao Decide(qint64 esperou_ms);

private:
    qint64 proximo_aviso_;
    qint64 limite_;
    bool cancelou_ = false;
};

// "40 s", "2 min 5 s", "10 min".
QString Duracao(qint64 milissegundos);
// "o bloqueio de ROM mantido por processo 4242 (psql, cliente local)"; a part the database did
// not tell reads "desconhecido".
QString Descreve_Bloqueio(const platform::db::LockWait& espera);

// Beside the run, on a thread and a connection of its own that never touch the window: notices a
// statement of the run that has waited for another session's lock, says who holds it (through
// avisos, and in the journal as AVISO), and at the limit cancels that statement, which then fails
// with the reason. The run never waits on the watch: should its connection fail, the run goes on
// without it, told once. Where the user may not see the sessions' locks, that is told once with
// the grant that would let it, and from then on only how long a long statement has run, at the
// same times, through avisos alone.
class Vigia_Bloqueio : public platform::db::StatementWatch {
public:
    using Avisos = std::function<void(const QString& texto)>;
    using Inspetores =
        std::function<std::unique_ptr<platform::db::LockInspector>(platform::db::Connection&)>;

    Vigia_Bloqueio(QStringList conexao, const Prazos_Vigia& prazos,
                   platform::db::JournalSink* diario, Avisos avisos,
                   Inspetores inspetor = platform::db::MakeLockInspector);
    ~Vigia_Bloqueio() override;
    Vigia_Bloqueio(const Vigia_Bloqueio&) = delete;
    Vigia_Bloqueio& operator=(const Vigia_Bloqueio&) = delete;

    void Started(platform::db::Connection& conexao) override;
    QString Ended(const QString& erro) override;
    void Interrupt() override;

private:
    void trabalha();
    // The rest, with mutex_ held.
    void reage(const platform::db::LockWait& espera, qint64 decorrido_ms);
    void sem_acesso(const QString& erro, const QString& permissao);
    void reage_ao_tempo(qint64 decorrido_ms);
    Agenda_Espera nova_agenda() const;
    void avisa(const QString& texto);
    void desliga(const QString& motivo);
    qint64 decorrido_ms() const;

    const QStringList conexao_;
    const Prazos_Vigia prazos_;
    platform::db::JournalSink* const diario_;
    const Avisos avisos_;
    const Inspetores inspetor_;

    std::mutex mutex_;
    std::condition_variable acorda_;
    std::thread linha_;
    bool encerra_ = false;
    bool desligada_ = false;
    bool sem_acesso_ = false; // the user may not see the locks: only the time is told
    std::unique_ptr<platform::db::WatchedSession> sessao_;
    QString id_sessao_;
    // The statement under way, told apart from the next by its number.
    quint64 instrucao_ = 0;
    bool em_curso_ = false;
    std::chrono::steady_clock::time_point inicio_;
    Agenda_Espera agenda_;
    bool avisou_ = false;
    QString cancelada_;         // why the statement was cancelled
    bool interrompida_ = false; // the run was asked to stop
};

// The watch of a run started by the administrator: its limit from MANUTENCAO_BLOQUEIO_ESPERA
// (throws naming it when it is not a number), its notices on standard error.
std::unique_ptr<Vigia_Bloqueio> Vigia_Do_Processo(const QStringList& conexao,
                                                  platform::db::JournalSink* diario);
