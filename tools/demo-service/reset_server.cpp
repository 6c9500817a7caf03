#include "tools/demo-service/reset_server.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace demo {
namespace {

constexpr int kReadWaitMs = 2000;
constexpr std::size_t kHeadLimit = 16 * 1024;

// The request's head, up to its blank line (or what came before the peer stopped).
std::string readHead(int sock) {
    std::string head;
    char bytes[4096];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < kHeadLimit) {
        pollfd ready{sock, POLLIN, 0};
        if (poll(&ready, 1, kReadWaitMs) <= 0)
            break;
        ssize_t got = recv(sock, bytes, sizeof bytes, 0);
        if (got <= 0)
            break;
        head.append(bytes, static_cast<std::size_t>(got));
    }
    return head;
}

}  // namespace

bool ResetServer::process_and_close_socket(socket_t sock) {
    std::string line = readHead(sock);
    line = line.substr(0, line.find("\r\n"));
    // "GET /path?query HTTP/1.1" is logged as the answering server logs it.
    if (auto version = line.rfind(" HTTP/"); version != std::string::npos)
        line.resize(version);
    if (!line.empty())
        log_.write(line);
    // Closing with a zero linger time sends a reset rather than an orderly end.
    linger abort{1, 0};
    setsockopt(sock, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(sock);
    return true;
}

}  // namespace demo
