/*
 * Serves HTTP on the loopback address from its own thread, so that a test can block on a client
 * while requests are still answered. The constructor starts the thread, where a Worker owns the
 * listening socket, and waits until the port is known. The Worker buffers each connection until a
 * whole request has arrived and checks its Basic or Digest credentials. It then either records the
 * request and sends the scripted reply, or counts a challenge and answers 401. The reply, request
 * log and count are shared with the test thread under the mutex.
 */
#include "tests/support/HttpTestServer.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <stdexcept>

namespace {

const QByteArray Realm = "vindara";
const QByteArray Nonce = "5f1c0a7e9d3b";

QByteArray md5(const QByteArray& text) {
    return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
}

QMap<QByteArray, QByteArray> digestFields(const QByteArray& header) {
    QMap<QByteArray, QByteArray> fields;
    // Matches name=value pairs whose value is quoted or runs up to a comma or space; for
    // username="u", nc=00000001 the map holds username→u and nc→00000001, with group 2 null when
    // the bare form matched.
    static const QRegularExpression field(QStringLiteral(R"re((\w+)=(?:"([^"]*)"|([^,\s]*)))re"));
    auto matches = field.globalMatch(QString::fromLatin1(header));
    while (matches.hasNext()) {
        const auto match = matches.next();
        fields[match.captured(1).toLatin1()] =
            (match.captured(2).isNull() ? match.captured(3) : match.captured(2)).toLatin1();
    }
    return fields;
}

QByteArray statusLine(int status) {
    const char* reason = status == 200   ? "OK"
                         : status == 401 ? "Unauthorized"
                         : status == 500 ? "Internal Server Error"
                                         : "Status";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
}

} // namespace

// Lives on the server's thread: parses each connection's request and answers it.
class HttpTestServer::Worker : public QObject {
public:
    explicit Worker(HttpTestServer& owner) : owner_(owner) {
        // Drains every pending connection, since one signal can announce several.
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(*socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    // Port 0 signals a failed listen, which the constructor turns into an exception.
    quint16 listen() { return server_.listen(QHostAddress::LocalHost) ? server_.serverPort() : 0; }

private:
    void read(QTcpSocket& socket) {
        QByteArray& buffer = buffers_[&socket];
        buffer += socket.readAll();
        // The method returns and waits for more data until the blank line ending the headers has
        // arrived, and then until content-length body bytes follow it: headers ending at 100 with
        // content-length 20 need at least 124 buffered bytes.
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        request.path = QUrl::fromPercentEncoding(request.target);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            // Header names are lowercased and values trimmed, which also strips the '\r' left by
            // splitting on '\n'.
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] =
                    lines[i].mid(colon + 1).trimmed();
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffers_.remove(&socket);
        respond(socket, request);
    }

    bool authorized(const Request& request) const {
        const QByteArray header = request.headers.value("authorization");
        const QByteArray user = owner_.user_.toUtf8();
        const QByteArray password = owner_.password_.toUtf8();
        if (owner_.scheme_ == Scheme::Basic)
            return header == "Basic " + (user + ':' + password).toBase64();
        if (!header.startsWith("Digest "))
            return false;
        const auto f = digestFields(header.mid(7));
        // The Digest check recomputes the qop=auth response, md5 of HA1:nonce:nc:cnonce:qop:HA2,
        // and also requires the fixed nonce and a uri equal to the raw request target.
        const QByteArray ha1 = md5(user + ':' + Realm + ':' + password);
        const QByteArray ha2 = md5(request.method + ':' + f["uri"]);
        const QByteArray expected =
            md5(ha1 + ':' + Nonce + ':' + f["nc"] + ':' + f["cnonce"] + ':' + f["qop"] + ':' + ha2);
        return f["username"] == user && f["nonce"] == Nonce && f["uri"] == request.target &&
               f["response"] == expected;
    }

    void respond(QTcpSocket& socket, const Request& request) {
        Reply reply;
        QByteArray challenge;
        {
            QMutexLocker lock(&owner_.mutex_);
            if (authorized(request)) {
                owner_.requests_.append(request);
                reply = owner_.reply_;
            } else {
                ++owner_.challenges_;
                // An unauthorized request gets a 401 with an empty body, whatever reply is
                // scripted.
                reply = {401, {}, false};
                challenge = owner_.scheme_ == Scheme::Basic
                                ? "Basic realm=\"" + Realm + '"'
                                : "Digest realm=\"" + Realm + "\", qop=\"auth\", nonce=\"" + Nonce +
                                      "\", algorithm=MD5";
            }
        }
        // A silent reply writes nothing and leaves the socket open, so the client keeps waiting.
        if (reply.silent)
            return;
        QByteArray head = statusLine(reply.status) +
                          "Content-Type: application/json\r\nConnection: close\r\n"
                          "Content-Length: " +
                          QByteArray::number(reply.body.size()) + "\r\n";
        if (!challenge.isEmpty())
            head += "WWW-Authenticate: " + challenge + "\r\n";
        socket.write(head + "\r\n" + reply.body);
        socket.disconnectFromHost();
    }

    HttpTestServer& owner_;
    QTcpServer server_;
    QMap<QTcpSocket*, QByteArray> buffers_;
};

HttpTestServer::HttpTestServer(QString user, QString password, Scheme scheme)
    : user_(std::move(user)), password_(std::move(password)), scheme_(scheme) {
    QSemaphore listening;
    // The Worker is built on the new thread, so its server and sockets belong to that thread's
    // event loop; port_ is written before release and read by the constructor only after acquire.
    thread_ = QThread::create([this, &listening] {
        Worker worker(*this);
        port_ = worker.listen();
        listening.release();
        // When listening failed, the thread function returns at once, letting the constructor join
        // and delete the thread before throwing.
        if (port_) {
            QEventLoop loop; // ended by QThread::quit
            loop.exec();
        }
    });
    thread_->start();
    listening.acquire();
    if (!port_) {
        thread_->wait();
        delete thread_;
        throw std::runtime_error("the test HTTP server cannot listen on 127.0.0.1");
    }
}

HttpTestServer::~HttpTestServer() {
    // quit ends the event loop; the Worker then goes out of scope on its own thread, closing the
    // server before wait returns.
    thread_->quit();
    thread_->wait();
    delete thread_;
}

QString HttpTestServer::base() const {
    return QStringLiteral("http://127.0.0.1:%1/rest/").arg(port_);
}

void HttpTestServer::answer(const Reply& reply) {
    QMutexLocker lock(&mutex_);
    reply_ = reply;
}

QVector<HttpTestServer::Request> HttpTestServer::requests() const {
    QMutexLocker lock(&mutex_);
    return requests_;
}

int HttpTestServer::challenges() const {
    QMutexLocker lock(&mutex_);
    return challenges_;
}
