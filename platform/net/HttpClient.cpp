#include "platform/net/HttpClient.h"

#include <QAuthenticator>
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

QString httpError(const QNetworkReply& reply) {
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = QString::fromLatin1(
        reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
    return QStringLiteral("HTTP %1 %2").arg(status).arg(reason).trimmed();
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

    std::unique_ptr<QNetworkReply> reply(
        manager.sendCustomRequest(message, request.method, request.body));
    Outcome outcome;
    bool tooLong = false;
    QEventLoop loop;
    const auto take = [&] {
        outcome.body += reply->readAll();
        if (outcome.body.size() > request.maxReplyBytes && !tooLong) {
            tooLong = true;
            reply->abort();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, take);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!tooLong && reply->isOpen())
        take();

    if (tooLong) {
        outcome.error.emplace(
            QStringLiteral("The reply is longer than %1 bytes").arg(request.maxReplyBytes), false);
    } else if (reply->error() == QNetworkReply::OperationCanceledError ||
               reply->error() == QNetworkReply::TimeoutError) {
        outcome.error.emplace(
            QStringLiteral("No reply from %1 within %2 ms")
                .arg(request.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery))
                .arg(request.timeoutMs),
            false);
    } else if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 300) {
        outcome.error.emplace(httpError(*reply), false);
    } else if (reply->error() != QNetworkReply::NoError) {
        outcome.error.emplace(reply->errorString(),
                              reply->error() == QNetworkReply::ConnectionRefusedError);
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
