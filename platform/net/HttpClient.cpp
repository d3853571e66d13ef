#include "platform/net/HttpClient.h"

#include <QAuthenticator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <memory>
#include <optional>

namespace platform::net {

namespace {

struct Outcome {
    QByteArray body;
    std::optional<NetworkError> error;
};

// The status, its reason and what the server said about it: the body of an error reply is
// often the only account of the failure. A long body is cut, so that a dialog can show it.
QString httpError(const QNetworkReply& reply, const QByteArray& body) {
    constexpr qsizetype bodyShown = 2000;
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = QString::fromLatin1(
        reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    QString error = QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed();
    QString said = QString::fromUtf8(body).trimmed();
    if (said.size() > bodyShown)
        said = said.left(bodyShown) + QStringLiteral(" [...]");
    if (!said.isEmpty())
        error += QStringLiteral(": ") + said;
    return error;
}

// Runs on the transfer thread: one access manager and one event loop for the one request.
Outcome transfer(const HttpRequest& request) {
    QNetworkAccessManager manager;
    bool challenged = false;
    QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired,
                     [&](QNetworkReply*, QAuthenticator* authenticator) {
                         // Answered once: credentials the server refused are not sent again.
                         if (challenged)
                             return;
                         challenged = true;
                         authenticator->setUser(request.user);
                         authenticator->setPassword(request.password);
                     });

    QNetworkRequest message(request.url);
    for (const auto& [name, value] : request.headers)
        message.setRawHeader(name, value);
    message.setTransferTimeout(request.timeoutMs);

    // Without a body, no body device: Qt tells that such a request was sent only then.
    std::unique_ptr<QNetworkReply> reply(
        request.body.isEmpty() ? manager.sendCustomRequest(message, request.method)
                               : manager.sendCustomRequest(message, request.method, request.body));
    Outcome outcome;
    bool tooLong = false;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    const auto take = [&] {
        outcome.body += reply->readAll();
        if (outcome.body.size() > request.maxReplyBytes && !tooLong) {
            tooLong = true;
            reply->abort();
        }
    };
    // Until the request is on its way, any failure is one to connect: no address, a refusal, a
    // connection that never completes.
    bool sent = false;
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &loop, [&sent] { sent = true; });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!tooLong && reply->isOpen())
        take();

    const QString address = request.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
    if (tooLong) {
        outcome.error.emplace(QStringLiteral("A resposta de %1 passa de %2 bytes")
                                  .arg(address)
                                  .arg(request.maxReplyBytes),
                              false);
    } else if (reply->error() == QNetworkReply::OperationCanceledError) {
        // The transfer timeout: nothing came within the wait, the connection's included.
        outcome.error.emplace(
            QStringLiteral("Sem resposta de %1 em %2 ms").arg(address).arg(request.timeoutMs),
            !sent);
    } else if (reply->error() == QNetworkReply::TimeoutError) {
        // Qt gives up on a connection that does not complete long before a wait as long as the
        // default one is over; the text says when.
        outcome.error.emplace(QStringLiteral("A conexão com %1 não se completou em %2 s")
                                  .arg(address)
                                  .arg(clock.elapsed() / 1000),
                              !sent);
    } else if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300) {
        outcome.error.emplace(httpError(*reply, outcome.body), false);
    } else if (reply->error() != QNetworkReply::NoError) {
        outcome.error.emplace(reply->errorString(), !sent);
    }
    if (outcome.error)
        outcome.body.clear();
    return outcome;
}

} // namespace

QByteArray Send(const HttpRequest& request) {
    Outcome outcome;
    std::unique_ptr<QThread> thread(QThread::create([&] { outcome = transfer(request); }));
    thread->start();
    thread->wait();
    if (outcome.error)
        throw *outcome.error;
    return outcome.body;
}

} // namespace platform::net
