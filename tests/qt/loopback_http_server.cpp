/*
 * Runs scripted HTTP test servers on loopback. LoopbackHttpServer waits for each connection's
 * whole request head and records it. It looks up the route by the request-line path, writes one
 * answer and closes. A per-path count of answers lets a route change after its first answer, and
 * Range and If-Range decide between a 206 slice and the whole body. RefusingPort holds a bound but
 * non-listening port, TrustedSelfSignedCertificate edits Qt's process-wide default TLS
 * configuration for its lifetime, and RedirectServers joins a plain and a TLS server with
 * cross-scheme redirects.
 */
#include "tests/qt/loopback_http_server.h"

#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <stdexcept>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/qt/self_signed_certificate.h"

namespace qt_testing {

namespace {

// Returned as a QTcpServer so both transports share server_. It serves the fixed self-signed
// certificate and RSA key on top of the default configuration, which is the certificate
// TrustedSelfSignedCertificate adds to the trusted CAs.
std::unique_ptr<QTcpServer> selfSignedTlsServer() {
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(kSelfSignedCertificate));
    configuration.setPrivateKey(QSslKey(kSelfSignedKey, QSsl::Rsa));
    server->setSslConfiguration(configuration);
    return server;
}

// The value of the request header `name` (as the client spelled it), or empty.
QByteArray headerValue(const QByteArray& request, const QByteArray& name) {
    // The leading CRLF anchors the match to the start of a header line, so neither the request
    // line nor a value containing "name: " matches. The match is case-sensitive and only the first
    // occurrence counts; e.g. "\r\nRange: bytes=100-\r\n" gives "bytes=100-".
    const QByteArray key = "\r\n" + name + ": ";
    const qsizetype at = request.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype begin = at + key.size();
    const qsizetype end = request.indexOf("\r\n", begin);
    // A header on the last line, with no CRLF after it, runs to the end of the buffer.
    return request.mid(begin, end < 0 ? -1 : end - begin).trimmed();
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Transport transport)
    : server_(transport == Transport::Plain ? std::make_unique<QTcpServer>()
                                            : selfSignedTlsServer()),
      scheme_(transport == Transport::Plain ? "http" : "https") {
    // With no port given, listen picks a free one, which url() reads back through serverPort().
    if (!server_->listen(QHostAddress::LocalHost))
        throw std::runtime_error("cannot listen on loopback");
    // The context object is server_, so the handler goes away with the server, and the loop drains
    // every connection queued before the signal.
    QObject::connect(server_.get(), &QTcpServer::pendingConnectionAvailable, server_.get(), [this] {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket,
                             [this, socket] { serve(socket); });
            // Each socket is freed once its peer disconnects; sockets still open are children of
            // the server and go with it.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(server_->serverPort()) + path;
}

void LoopbackHttpServer::serve(QTcpSocket* socket) {
    // Requests are small GETs: answer once the header is whole.
    const QByteArray pending = socket->peek(socket->bytesAvailable());
    // readyRead can fire several times for one request. peek leaves the bytes buffered until the
    // blank line ending the head has arrived, and the "answered" property makes later data on the
    // same connection be ignored, so a connection gets at most one answer.
    if (!pending.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->readAll();
    socket->setProperty("answered", true);
    // Recorded without the blank line, and recorded for every route, including Silent and
    // CloseWithoutAnswer ones.
    requestHeads_.push_back(pending.left(pending.indexOf("\r\n\r\n")));
    const QList<QByteArray> requestLine = pending.left(pending.indexOf("\r\n")).split(' ');
    // The request target is used verbatim, query included, so "/a?x=1" does not match route "/a".
    // A request line without a space gives "", which falls to the 404 default.
    const std::string path = requestLine.size() > 1 ? requestLine[1].toStdString() : "";
    auto found = routes_.find(path);
    // An unrouted path is answered as a default Route with status 404: an Answer with an empty
    // body.
    const Route route = found != routes_.end() ? found->second : Route{.status = 404};
    switch (route.behaviour) {
        // Returns without closing, so the client waits until it gives up by itself.
        case Behaviour::Silent:
            return;
        case Behaviour::CloseWithoutAnswer:
            socket->disconnectFromHost();
            return;
        case Behaviour::Redirect:
            socket->write(
                "HTTP/1.1 302 Found\r\nLocation: " + QByteArray::fromStdString(route.location) +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            break;
        case Behaviour::Answer: {
            // Counts only Answer routes, per path and across connections. The first request sees
            // earlier == 0, which is what keeps it on the original body and lets a non-repeating
            // cut apply to it.
            const int earlier = answered_[path]++;
            const bool changed = earlier > 0 && !route.laterBody.isEmpty();
            const QByteArray& whole = changed ? route.laterBody : route.body;
            const QByteArray etag = changed ? route.laterEtag : route.etag;
            // A changed body drops Last-Modified, so a date the client kept for If-Range can no
            // longer match.
            const QByteArray lastModified = changed ? QByteArray() : route.lastModified;
            qint64 from = 0;
            if (const QByteArray range = headerValue(pending, "Range");
                route.acceptsRanges && !route.ignoresRange && range.startsWith("bytes=")) {
                // Only the start N of "bytes=N-M" is used, and the rest from N is sent; e.g.
                // "bytes=100-199" gives from 100. A non-numeric start gives 0.
                from = range.mid(6, range.indexOf('-') - 6).toLongLong();
                const QByteArray ifRange = headerValue(pending, "If-Range");
                // If-Range must equal the current ETag or Last-Modified exactly. An empty
                // validator never matches, so with no validators any If-Range brings the whole
                // body.
                if (route.honoursIfRange && !ifRange.isEmpty() &&
                    !(ifRange == etag && !etag.isEmpty()) &&
                    !(ifRange == lastModified && !lastModified.isEmpty()))
                    from = 0;  // another version: the whole of it
                else if (from > 0 && route.rangeStart >= 0)
                    from = route.rangeStart;
            }
            const QByteArray body = whole.mid(from);
            // A nonzero start yields 206 running to the last byte: from 100 of a 400-byte body
            // gives "bytes 100-399/400" and a Content-Length of 300. Otherwise the route's status
            // is sent with a generic reason phrase.
            QByteArray head = from > 0
                                  ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                        QByteArray::number(from) + "-" +
                                        QByteArray::number(whole.size() - 1) + "/" +
                                        QByteArray::number(whole.size()) + "\r\n"
                                  : "HTTP/1.1 " + QByteArray::number(route.status) + " Status\r\n";
            if (route.acceptsRanges)
                head += "Accept-Ranges: bytes\r\n";
            if (!etag.isEmpty())
                head += "ETag: " + etag + "\r\n";
            if (!lastModified.isEmpty())
                head += "Last-Modified: " + lastModified + "\r\n";
            head += "Content-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\nConnection: close\r\n\r\n";
            // stallAfter wins over cutAfter. The head still announces the full Content-Length, and
            // the early return skips the disconnect, so the client waits for bytes that never
            // come.
            if (route.stallAfter >= 0) {
                socket->write(head + body.left(route.stallAfter));
                return;  // open and silent
            }
            // Content-Length still states the whole length, so a cut answer is short, and the
            // close that follows shows the early end. Without cutEveryAnswer only the path's first
            // answer is cut, so a retry gets its body whole.
            const bool cut = route.cutAfter >= 0 && (route.cutEveryAnswer || earlier == 0);
            socket->write(head + (cut ? body.left(route.cutAfter) : body));
            break;
        }
    }
    // Only Redirect and unstalled Answer routes reach here, which matches their "Connection:
    // close". disconnectFromHost lets pending writes go out first.
    socket->disconnectFromHost();
}

RefusingPort::RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot hold a loopback port");
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::string RefusingPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

namespace {

// The configuration every TLS connection starts from, unless it sets its own.
void setDefaultCaCertificates(const QList<QSslCertificate>& certificates) {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setCaCertificates(certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

}  // namespace

TrustedSelfSignedCertificate::TrustedSelfSignedCertificate() {
    // Appends to the current CA list, so the system CAs stay trusted.
    setDefaultCaCertificates(QSslConfiguration::defaultConfiguration().caCertificates()
                             << QSslCertificate(kSelfSignedCertificate));
}

TrustedSelfSignedCertificate::~TrustedSelfSignedCertificate() {
    QList<QSslCertificate> certificates =
        QSslConfiguration::defaultConfiguration().caCertificates();
    // removeAll drops every copy, so with two instances alive the first one destroyed untrusts the
    // certificate for both.
    certificates.removeAll(QSslCertificate(kSelfSignedCertificate));
    setDefaultCaCertificates(certificates);
}

RedirectServers::RedirectServers() {
    // Both servers get both redirect routes, which makes four scheme pairs. The members are
    // constructed before this body runs, so each url() already carries its real port.
    for (LoopbackHttpServer* server : {&plain_, &tls_}) {
        server->route("/to-plain", {.behaviour = LoopbackHttpServer::Behaviour::Redirect,
                                    .location = plain_.url("/target")});
        server->route("/to-secure", {.behaviour = LoopbackHttpServer::Behaviour::Redirect,
                                     .location = tls_.url("/target")});
    }
    // Distinct bodies show which server a followed redirect ended at.
    plain_.route("/target", {.body = "over http"});
    tls_.route("/target", {.body = "over https"});
}

std::vector<RedirectServers::Case> RedirectServers::cases() const {
    return {
        {"http to http", plain_.url("/to-plain"), "over http"},
        {"http to https", plain_.url("/to-secure"), "over https"},
        {"https to https", tls_.url("/to-secure"), "over https"},
        {"https to http", tls_.url("/to-plain"), std::nullopt},
    };
}

// Counts every GET that reached the plain /target, from any case. The trailing space in the prefix
// keeps longer paths such as "/targets" out.
std::size_t RedirectServers::plainTargetRequests() const {
    std::size_t count = 0;
    for (const QByteArray& head : plain_.requestHeads())
        count += head.startsWith("GET /target ") ? 1 : 0;
    return count;
}

}  // namespace qt_testing
