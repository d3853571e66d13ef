#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

// A small HTTP server on 127.0.0.1 standing in for the application server. It runs on a thread of
// its own (the client blocks the test's thread), challenges every request that does not carry the
// expected credentials, records every request that does, and answers it as scripted.
class HttpTestServer {
public:
    enum class Scheme { Basic, Digest };

    struct Request {
        QByteArray method;
        QByteArray target;                    // as sent, percent-encoded
        QString path;                         // target decoded
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Reply {
        int status = 200;
        QByteArray body = R"({"result":[[]]})";
        bool silent = false; // keep the connection open and never answer
    };

    HttpTestServer(QString user, QString password, Scheme scheme = Scheme::Basic);
    ~HttpTestServer();

    // The REST address of the server, ending in "/".
    QString base() const;
    // How every following authenticated request is answered.
    void answer(const Reply& reply);
    QVector<Request> requests() const;
    int challenges() const;

private:
    class Worker;
    friend class Worker;

    const QString user_;
    const QString password_;
    const Scheme scheme_;
    quint16 port_ = 0;
    mutable QMutex mutex_;
    Reply reply_;
    QVector<Request> requests_;
    int challenges_ = 0;
    QThread* thread_ = nullptr;
};
