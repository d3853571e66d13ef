#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <utility>

namespace platform::net {

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QByteArray body;
    QList<std::pair<QByteArray, QByteArray>> headers;
    // Given to the server when it challenges the request (basic or digest authentication).
    QString user;
    QString password;
    int timeoutMs = 30000;          // the longest wait for the connection, then for each byte
    qint64 maxReplyBytes = 1 << 20; // a longer reply is abandoned as an error
};

// A request that did not end in a successful reply: no connection, a timeout, an HTTP error
// status, a reply too long.
class NetworkError : public Exception {
public:
    NetworkError(QString message, bool connectFailed)
        : Exception(std::move(message)), connectFailed_(connectFailed) {}

    // The server could not be reached at all: the request was never sent (no such host, the
    // connection refused or never completed).
    bool ConnectFailed() const { return connectFailed_; }

private:
    bool connectFailed_;
};

// Sends the request and waits for the whole reply, blocking the calling thread (the transfer runs
// on a thread of its own, so nothing of the caller's runs meanwhile). Answers the body of a 2xx
// reply; anything else throws NetworkError.
QByteArray Send(const HttpRequest& request);

} // namespace platform::net
