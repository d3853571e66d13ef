/*
 * Watches each statement of a run from a thread with its own database connection, reports lock
 * waits, and cancels a statement that waits past the limit. The run calls Started before each
 * statement and Ended after it. The first successful Started starts trabalha, which wakes every
 * intervalo_ms, asks the inspector whether the run's session is waiting, and passes the answer to
 * reage. There, Agenda_Espera chooses between nothing, a notice and the cancel. mutex_ guards all
 * shared state and is released only while the thread sleeps or queries. A statement number
 * discards answers that arrive after their statement has ended. A failure turns the watch off
 * once, and the run carries on.
 */
#include "app/Vigia_Bloqueio.h"

#include "platform/Exception.h"
#include "platform/Formats.h"
#include "platform/db/DatabaseError.h"
#include "shared/Configuracao.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr qint64 Minuto_ms = 60000;

QString Ou_Desconhecido(const QString& texto) {
    return texto.isEmpty() ? QStringLiteral("desconhecido") : texto;
}

QString Descreve_Sessao(const platform::db::BlockingSession& sessao) {
    return QStringLiteral("processo %1 (%2, cliente %3)")
        .arg(Ou_Desconhecido(sessao.process),
             sessao.program.isEmpty() ? QStringLiteral("programa desconhecido") : sessao.program,
             Ou_Desconhecido(sessao.client));
}

// What is said while a statement waits.
QString Texto_Espera(const platform::db::LockWait& espera, qint64 esperou_ms) {
    return QStringLiteral("aguardando %1, há %2")
        .arg(Descreve_Bloqueio(espera), Duracao(esperou_ms));
}

// Serves as the avisos of Vigia_Do_Processo, so it runs on the watch thread with mutex_ held; it
// writes straight to stderr in UTF-8 and flushes at once.
void Escreve_Erro(const QString& texto) {
    const QByteArray linha = (QStringLiteral("manutencao: ") + texto + u'\n').toUtf8();
    std::fwrite(linha.constData(), 1, static_cast<size_t>(linha.size()), stderr);
    std::fflush(stderr);
}

} // namespace

Agenda_Espera::Agenda_Espera(const Prazos_Vigia& prazos)
    : proximo_aviso_(prazos.aviso_ms), limite_(prazos.limite_ms) {}

// With aviso 5 000 and limite 600 000: a wait of 5 000 ms gives Avisa and moves the next notice to
// 10 000; then 12 000 gives Avisa and moves it to 20 000; after 40 000 the doubling is capped at
// 60 000, then 120 000 follows. A look that skips several notices, such as 25 000 with 10 000 due,
// gives one Avisa and moves the next to 40 000. The limit is checked first and acts only once, and
// limite 0 never cancels.
Agenda_Espera::Acao Agenda_Espera::Decide(qint64 esperou_ms) {
    Acao acao = Acao::Nada;
    if (limite_ > 0 && esperou_ms >= limite_ && !cancelou_) {
        cancelou_ = true;
        acao = Acao::Cancela;
    } else if (esperou_ms >= proximo_aviso_) {
        acao = Acao::Avisa;
    }
    // The cancel is said too, and counts as a report.
    if (acao != Acao::Nada)
        while (proximo_aviso_ <= esperou_ms)
            proximo_aviso_ = proximo_aviso_ < Minuto_ms ? std::min(proximo_aviso_ * 2, Minuto_ms)
                                                        : proximo_aviso_ + Minuto_ms;
    return acao;
}

// Milliseconds truncate to whole seconds, so 999 gives "0 s", 125 000 gives "2 min 5 s", and 600
// 000 gives "10 min"; minutes are grouped by thousands.
QString Duracao(qint64 milissegundos) {
    const qint64 segundos = milissegundos / 1000;
    if (segundos < 60)
        return QStringLiteral("%1 s").arg(segundos);
    const QString minutos = platform::FormatThousands(segundos / 60);
    if (segundos % 60 == 0)
        return QStringLiteral("%1 min").arg(minutos);
    return QStringLiteral("%1 min %2 s").arg(minutos).arg(segundos % 60);
}

QString Descreve_Bloqueio(const platform::db::LockWait& espera) {
    QStringList titulares;
    for (const auto& sessao : espera.holders)
        titulares.append(Descreve_Sessao(sessao));
    const QString quem = titulares.isEmpty() ? QStringLiteral("desconhecido")
                                             : titulares.join(QStringLiteral(" e "));
    if (espera.table.isEmpty())
        return QStringLiteral("o bloqueio mantido por %1").arg(quem);
    return QStringLiteral("o bloqueio de %1 mantido por %2").arg(espera.table, quem);
}

Vigia_Bloqueio::Vigia_Bloqueio(QStringList conexao, const Prazos_Vigia& prazos,
                               platform::db::JournalSink* diario, Avisos avisos,
                               Inspetores inspetor)
    : conexao_(std::move(conexao)), prazos_(prazos), diario_(diario), avisos_(std::move(avisos)),
      inspetor_(std::move(inspetor)), agenda_(prazos) {}

// encerra_ is set under the lock so the loop sees it on waking; notify_all cuts the current sleep
// short, and join also waits out an inspector query already under way.
Vigia_Bloqueio::~Vigia_Bloqueio() {
    {
        const std::lock_guard trava(mutex_);
        encerra_ = true;
    }
    acorda_.notify_all();
    if (linha_.joinable())
        linha_.join();
}

// Runs before each statement. The session is made once and follows the connection each time, and
// the thread starts only on the first success.
void Vigia_Bloqueio::Started(platform::db::Connection& conexao) {
    const std::lock_guard trava(mutex_);
    if (desligada_)
        return;
    try {
        if (!sessao_)
            sessao_ = platform::db::MakeWatchedSession(conexao);
        sessao_->Follow(conexao);
        // Started with the first statement: the run's own connection has just opened, so a
        // database that cannot be reached is told by the run alone.
        if (!linha_.joinable())
            linha_ = std::thread([this] { trabalha(); });
    } catch (const std::exception& erro) {
        // A watch that cannot follow the run turns itself off. em_curso_ stays false, so Ended
        // hands back the run's error untouched, and every later Started returns at once.
        desliga(platform::MessageOf(erro));
        return;
    }
    // Each statement starts clean: a new number drops late answers about the previous one, the
    // timer restarts, and a fresh schedule begins again at the first notice.
    id_sessao_ = sessao_->Id();
    ++instrucao_;
    em_curso_ = true;
    inicio_ = std::chrono::steady_clock::now();
    agenda_ = nova_agenda();
    avisou_ = false;
    cancelada_.clear();
}

// When the watch cancelled the statement, its reason goes before the database's error. A statement
// that was reported waiting and then succeeded gets one notice that the lock was released.
QString Vigia_Bloqueio::Ended(const QString& erro) {
    const std::lock_guard trava(mutex_);
    if (!em_curso_)
        return erro;
    em_curso_ = false;
    if (!cancelada_.isEmpty() && !erro.isEmpty())
        return cancelada_ + QStringLiteral("\r\n") + erro;
    if (avisou_ && erro.isEmpty())
        avisa(QStringLiteral("bloqueio liberado: a instrução terminou após %1")
                  .arg(Duracao(decorrido_ms())));
    return erro;
}

// The cancel is asked for again at each look while a statement runs: one that reached the server
// before the statement did finds nothing to cancel.
void Vigia_Bloqueio::Interrupt() {
    const std::lock_guard trava(mutex_);
    // Stays set, so from now on trabalha resends the cancel for whatever statement runs, at each
    // look.
    interrompida_ = true;
    QString problema;
    if (em_curso_ && sessao_ && !sessao_->Cancel(problema))
        avisa(QStringLiteral("a instrução em curso não pôde ser cancelada (%1); a atualização "
                             "para quando ela terminar")
                  .arg(problema));
}

qint64 Vigia_Bloqueio::decorrido_ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 inicio_)
        .count();
}

void Vigia_Bloqueio::trabalha() {
    // A limit shorter than the first notice is looked at in time.
    const qint64 primeiro_olhar =
        prazos_.limite_ms > 0 ? std::min(prazos_.aviso_ms, prazos_.limite_ms) : prazos_.aviso_ms;
    try {
        // This connection is opened on this thread with the run's parameters; a failure here
        // reaches the outer catch and turns the watch off.
        platform::db::Connection propria(QStringLiteral("Vigia_Bloqueio"));
        propria.Params() = conexao_;
        propria.Open();
        const auto inspetor = inspetor_(propria);
        std::unique_lock trava(mutex_);
        while (!encerra_) {
            // wait_for releases mutex_ while sleeping and wakes after intervalo_ms or at the
            // destructor's notify.
            acorda_.wait_for(trava, std::chrono::milliseconds(prazos_.intervalo_ms));
            if (encerra_ || !em_curso_)
                continue;
            if (interrompida_) {
                QString problema;
                sessao_->Cancel(problema);
                continue;
            }
            const qint64 decorrido = decorrido_ms();
            // Without sight of the locks, no query is made and only the statement's own running
            // time is reported.
            if (sem_acesso_) {
                reage_ao_tempo(decorrido);
                continue;
            }
            if (decorrido < primeiro_olhar)
                continue;
            const quint64 instrucao = instrucao_;
            const QString sessao = id_sessao_;
            // The run's statement may end meanwhile: the answer counts only for the same one.
            trava.unlock();
            std::optional<platform::db::LockWait> espera;
            QString recusa;
            try {
                espera = inspetor->Waiting(sessao);
            } catch (const platform::db::DatabaseError& erro) {
                // Only a missing object or a missing privilege means the locks cannot be seen; any
                // other database error leaves the loop and turns the watch off.
                if (erro.kind() != platform::db::ErrorKind::NoSuchObject &&
                    erro.kind() != platform::db::ErrorKind::NoPrivilege)
                    throw;
                recusa = erro.message();
            }
            trava.lock();
            if (!recusa.isEmpty()) {
                // The refusal is acted on whatever statement is running now; only the time report
                // needs the same statement.
                sem_acesso(recusa, inspetor->Grant());
                if (!encerra_ && em_curso_ && instrucao == instrucao_)
                    reage_ao_tempo(decorrido);
            } else if (espera && !encerra_ && em_curso_ && instrucao == instrucao_) {
                reage(*espera, decorrido);
            }
        }
    } catch (const std::exception& erro) {
        // An error raised while the destructor is shutting the thread down is not reported.
        const std::lock_guard trava(mutex_);
        if (!encerra_)
            desliga(platform::MessageOf(erro));
    }
}

void Vigia_Bloqueio::reage(const platform::db::LockWait& espera, qint64 decorrido_ms) {
    // A negative wait means the database did not say how long it has been; the statement's own
    // running time is used instead.
    const qint64 esperou = espera.milliseconds >= 0 ? espera.milliseconds : decorrido_ms;
    switch (agenda_.Decide(esperou)) {
    case Agenda_Espera::Acao::Nada:
        return;
    case Agenda_Espera::Acao::Avisa:
        avisa(Texto_Espera(espera, esperou));
        break;
    case Agenda_Espera::Acao::Cancela: {
        // Sent with mutex_ held: the run cannot end this statement and start the next one before
        // the request has reached the database, so it never falls on another statement.
        QString problema;
        // cancelada_ is set only when the session accepted the request, so Ended prefixes a reason
        // only to a statement the watch did cancel.
        if (sessao_->Cancel(problema)) {
            cancelada_ = QStringLiteral("Instrução cancelada após aguardar %1 %2.")
                             .arg(Duracao(esperou), Descreve_Bloqueio(espera));
            avisa(
                QStringLiteral("cancelando a instrução, que aguarda %1 há %2 (limite de "
                               "MANUTENCAO_BLOQUEIO_ESPERA: %3)")
                    .arg(Descreve_Bloqueio(espera), Duracao(esperou), Duracao(prazos_.limite_ms)));
        } else {
            avisa(Texto_Espera(espera, esperou) +
                  QStringLiteral("; o limite de espera (%1) passou, mas a instrução não pode ser "
                                 "cancelada (%2), e a espera continua")
                      .arg(Duracao(prazos_.limite_ms), problema));
        }
        break;
    }
    }
    // After any notice or cancel, Ended reports the release if the statement then succeeds.
    avisou_ = true;
}

// Said once, with the database's own refusal. What is not seen is never guessed: no statement is
// said to wait for a lock, and none is cancelled.
void Vigia_Bloqueio::sem_acesso(const QString& erro, const QString& permissao) {
    sem_acesso_ = true;
    // The renewed schedule has no limit and restarts its notices at the first one; only the first
    // line of the database's message is quoted.
    agenda_ = nova_agenda();
    avisa(QStringLiteral("a vigia de bloqueios não pode ver os bloqueios das sessões (%1); dirá "
                         "apenas há quanto tempo uma instrução longa está em curso. Para que os "
                         "veja: %2")
              .arg(erro.section(u'\n', 0, 0).trimmed(), permissao));
}

// The journal's line of the statement has its duration once it ends: the time goes to avisos
// alone.
void Vigia_Bloqueio::reage_ao_tempo(qint64 decorrido_ms) {
    if (agenda_.Decide(decorrido_ms) != Agenda_Espera::Acao::Nada && avisos_)
        avisos_(QStringLiteral("instrução em curso há %1").arg(Duracao(decorrido_ms)));
}

// Without sight of the locks, a statement is never cancelled.
Agenda_Espera Vigia_Bloqueio::nova_agenda() const {
    return Agenda_Espera(sem_acesso_ ? Prazos_Vigia{prazos_.aviso_ms, 0, prazos_.intervalo_ms}
                                     : prazos_);
}

// Either sink may be absent: a null diario_ or an empty avisos_ is simply skipped.
void Vigia_Bloqueio::avisa(const QString& texto) {
    if (diario_)
        diario_->Note(QStringLiteral("AVISO"), {texto});
    if (avisos_)
        avisos_(texto);
}

// Said only once: a later failure, from Started or from the thread, is silent.
void Vigia_Bloqueio::desliga(const QString& motivo) {
    if (desligada_)
        return;
    desligada_ = true;
    avisa(QStringLiteral("vigia de bloqueios desligada (%1); a atualização continua sem ela")
              .arg(motivo));
}

std::unique_ptr<Vigia_Bloqueio> Vigia_Do_Processo(const QStringList& conexao,
                                                  platform::db::JournalSink* diario) {
    Prazos_Vigia prazos;
    // The variable is in seconds, so 600 becomes 600 000 ms; it is widened before multiplying. The
    // other times keep their defaults: notices from 5 s, looks every 500 ms.
    prazos.limite_ms = static_cast<qint64>(Espera_Maxima_Bloqueio()) * 1000;
    return std::make_unique<Vigia_Bloqueio>(conexao, prazos, diario, Escreve_Erro);
}
