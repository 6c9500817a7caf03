#pragma once
// A tiny HTTP server on a free loopback port that answers each path as the test says:
// an answer, a redirect, a connection closed without an answer, or no answer at all.
// Answers may carry validators, take byte ranges, be cut, stall or change from one request
// to the next, as the download tests need. Over TLS with a self-signed certificate when
// asked.

#include <QByteArray>
#include <QTcpServer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qt_testing {

class LoopbackHttpServer {
  public:
    enum class Behaviour { Answer, Redirect, CloseWithoutAnswer, Silent };
    struct Route {
        Behaviour behaviour = Behaviour::Answer;
        int status = 200;
        QByteArray body{};       // Answer: the body
        std::string location{};  // Redirect: where to
        // Answer: "Range: bytes=N-" gets 206 and the body from N on.
        bool acceptsRanges = false;
        // Answer: with acceptsRanges, byte ranges are announced but a Range gets the whole
        // body (200).
        bool ignoresRange = false;
        // Answer: the first answer's body stops after this many bytes and the connection
        // closes; -1 sends it whole.
        int cutAfter = -1;
        // Answer: cutAfter cuts every answer (a ranged one after that many of its bytes).
        bool cutEveryAnswer = false;
        // Answer: the body stops after this many bytes and the connection stays open without
        // another byte; -1 sends it whole.
        int stallAfter = -1;
        // Answer: sent as ETag and Last-Modified when not empty.
        QByteArray etag{};
        QByteArray lastModified{};
        // Answer: every request after the first is answered from this body, with this ETag
        // and no Last-Modified (the file changed); empty: the body never changes.
        QByteArray laterBody{};
        QByteArray laterEtag{};
        // Answer: a ranged answer (206) starts at this byte, whatever was asked; -1: as asked.
        qint64 rangeStart = -1;
        // Answer: a Range whose If-Range is not the current ETag or Last-Modified gets the
        // whole body (200), as a real server does; otherwise If-Range is not looked at.
        bool honoursIfRange = false;
    };

    enum class Transport { Plain, SelfSignedTls };
    explicit LoopbackHttpServer(Transport transport = Transport::Plain);
    void route(const std::string& path, Route route) { routes_[path] = std::move(route); }
    // "http://127.0.0.1:<port>" (https with TLS) followed by `path`.
    std::string url(const std::string& path) const;
    // The head of every request received (request line and header lines), in order.
    const std::vector<QByteArray>& requestHeads() const { return requestHeads_; }

  private:
    void serve(QTcpSocket* socket);

    std::unique_ptr<QTcpServer> server_;
    std::string scheme_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> answered_;  // answers given per path
    std::vector<QByteArray> requestHeads_;
};

// A loopback port that refuses connections for as long as this lives: bound, never
// listening, so no other test can take it meanwhile.
class RefusingPort {
  public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(const std::string& path) const;

  private:
    int fd_;
    int port_ = 0;
};

// Makes Qt's TLS connections trust the self-signed certificate of a SelfSignedTls server
// for as long as this lives, for tests that need its answers.
class TrustedSelfSignedCertificate {
  public:
    TrustedSelfSignedCertificate();
    ~TrustedSelfSignedCertificate();
    TrustedSelfSignedCertificate(const TrustedSelfSignedCertificate&) = delete;
    TrustedSelfSignedCertificate& operator=(const TrustedSelfSignedCertificate&) = delete;
};

// A plain and a TLS server whose "/to-plain" and "/to-secure" redirect to the "/target" of
// the one or the other, for every transport's redirect rule: never to a less safe scheme.
class RedirectServers {
  public:
    struct Case {
        const char* name;
        std::string url;
        std::optional<QByteArray> body;  // the target's answer; none when refused
    };
    RedirectServers();
    // Each way between the schemes, with what a transport that follows redirects safely
    // gets.
    std::vector<Case> cases() const;
    // How many requests reached the plain server's target.
    std::size_t plainTargetRequests() const;

  private:
    TrustedSelfSignedCertificate trusted_;
    LoopbackHttpServer plain_;
    LoopbackHttpServer tls_{LoopbackHttpServer::Transport::SelfSignedTls};
};

}  // namespace qt_testing
