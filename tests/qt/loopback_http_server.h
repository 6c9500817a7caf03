#pragma once
// A tiny HTTP server on a free loopback port that answers each path as the test says:
// an answer, a redirect, a connection closed without an answer, or no answer at all.
// Over TLS with a self-signed certificate when asked.

#include <QByteArray>
#include <QTcpServer>
#include <map>
#include <memory>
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
        // Answer: the first answer's body stops after this many bytes and the connection
        // closes; -1 sends it whole.
        int cutAfter = -1;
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
    std::map<std::string, bool> cut_;  // paths whose answer was cut once
    std::vector<QByteArray> requestHeads_;
};

// A loopback port nobody listens on.
int unusedLoopbackPort();

}  // namespace qt_testing
