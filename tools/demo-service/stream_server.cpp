/*
 * Serves the frame stream over a plain POSIX TCP socket. start binds the socket and, unless the
 * fault is StreamRefused, listens and starts an acceptor thread. That thread polls the listening
 * socket and a wake pipe. Each accepted connection gets a Client entry and its own thread, which
 * reads one request packet and then either streams frame packets at settings.fps or drains the
 * connection and closes it. One mutex guards stopping and every Client's fd and done flag. stop
 * sets stopping, shuts the client sockets down and writes to the pipe, then joins all threads
 * before closing the descriptors.
 */
#include "tools/demo-service/stream_server.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "tools/demo-service/stream_frames.h"

namespace demo {
namespace {

using Clock = std::chrono::steady_clock;

// A client that connects but never sends its request gives up its place after this.
constexpr int kRequestTimeoutSeconds = 10;
// Whole frames sent before a stall.
constexpr int kFramesBeforeStall = 3;
// stream-drop-once: how long the first connection is served.
constexpr std::chrono::seconds kDropAfter{2};

// A bound (not yet listening) socket on `bind`:`port`.
int bindSocket(const std::string& bind, int port) {
    // AF_UNSPEC lets the bind address pick IPv4 or IPv6. Each returned address is tried in order
    // until one binds, and error keeps the errno of the last failure for the message.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = getaddrinfo(bind.c_str(), service.c_str(), &hints, &found); rc != 0)
        throw std::runtime_error("stream server: " + bind + ": " + gai_strerror(rc));
    int error = 0;
    for (addrinfo* a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0) {
            freeaddrinfo(found);
            return fd;
        }
        error = errno;
        ::close(fd);
    }
    freeaddrinfo(found);
    throw std::runtime_error("stream server: cannot bind " + bind + ":" + service + ": " +
                             std::strerror(error));
}

// Reads the port back from the socket, which is needed when port 0 let the kernel choose; either
// family can be bound because of AF_UNSPEC.
int boundPort(int fd) {
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// send may write only part of the bytes, so this loops. MSG_NOSIGNAL turns a vanished peer into an
// error rather than SIGPIPE. Any failure other than EINTR returns false, which callers take as the
// client being gone.
bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// One send per byte; with TCP_NODELAY, set by stream, the bytes leave in small segments.
bool sendByteAtATime(int fd, std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!sendAll(fd, bytes.substr(i, 1)))
            return false;
    return true;
}

// Returns false on peer close, on error or on an SO_RCVTIMEO timeout, so a partly filled buffer
// never counts as success.
bool receiveAll(int fd, void* buffer, std::size_t size) {
    auto* at = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::recv(fd, at, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Request texts go to the log on one line, whatever bytes they hold.
std::string printable(std::string_view text) {
    // "a\nb" becomes "a?b"; each byte above 0x7E, including every byte of a UTF-8 character,
    // becomes its own '?'.
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '?';
    return out;
}

void setOption(int fd, int level, int name, const auto& value) {
    ::setsockopt(fd, level, name, &value, sizeof value);
}

// What a web server on the stream port would answer the request packet with.
constexpr std::string_view kBadRequestAnswer =
    "HTTP/1.1 400 Bad Request\r\n"
    "Content-Type: text/html\r\n"
    "Content-Length: 50\r\n"
    "Connection: close\r\n"
    "\r\n"
    "<html><body><h1>400 Bad Request</h1></body></html>";

// Keeps the connection open without sending a byte until the client goes or the server
// stops (stop() shuts the socket down, which ends the wait).
void holdSilently(int fd) {
    char sink[512];
    for (;;) {
        // poll waits with no timeout; anything received is read without blocking and dropped. A
        // recv of 0, from the peer closing or from stop's shutdown, ends the hold.
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        const ssize_t got = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
            return;
    }
}

// Closing with unread bytes would reset the connection; a refused client gets an orderly
// end instead, once what it still sends (within reason) is read and dropped.
void drainForOrderlyClose(int fd) {
    ::shutdown(fd, SHUT_WR);
    // At most 16 reads of 4096 bytes with a one-second timeout each: the drain takes at most about
    // 16 s and 64 KiB.
    setOption(fd, SOL_SOCKET, SO_RCVTIMEO, timeval{1, 0});
    char sink[4096];
    for (int reads = 0; reads < 16; ++reads)
        if (::recv(fd, sink, sizeof sink, 0) <= 0)
            return;
}

}  // namespace

struct StreamServer::Impl {
    struct Client {
        std::thread thread;
        int fd = -1;        // -1 once the client's thread has closed it
        bool done = false;  // the thread has finished and can be joined
    };

    Impl(StreamSettings s, CameraPictures& p, AccessLog& l) : settings(s), pictures(p), log(l) {}

    StreamSettings settings;
    CameraPictures& pictures;
    AccessLog& log;

    int socketFd = -1;
    std::array<int, 2> wakePipe{-1, -1};
    std::thread acceptor;

    std::mutex mutex;
    std::condition_variable stopRequested;
    bool stopping = false;
    // stream-drop-once: the first connection that streams has been dropped.
    std::atomic<bool> droppedOnce{false};
    // A std::list is used because each client thread holds a reference to its element;
    // emplace_back and splice never move existing elements.
    std::list<Client> clients;  // written by the acceptor thread and stop() only

    int start(const std::string& bind, int port);
    void stop();
    void acceptLoop();
    void reapFinishedClients();
    void serve(Client& client, int fd);
    bool receiveRequest(int fd, std::string& serial);
    void stream(int fd, const std::string& serial);
    // Waits until `when`; false when the server stops first.
    bool waitUntil(Clock::time_point when);
};

int StreamServer::Impl::start(const std::string& bind, int port) {
    // stop sets socketFd back to -1, so a server can be started again after stop.
    if (socketFd >= 0)
        throw std::runtime_error("stream server: already started");
    socketFd = bindSocket(bind, port);
    const int bound = boundPort(socketFd);
    // No pipe and no acceptor are created here, so stop only has to close the bound socket.
    if (settings.fault == Fault::StreamRefused)
        return bound;  // bound but never listening: connections are refused
    // errno is saved before stop runs, because stop's own calls may change it; stop also closes
    // the socket and any pipe already opened.
    if (::listen(socketFd, SOMAXCONN) != 0 || ::pipe2(wakePipe.data(), O_CLOEXEC) != 0) {
        const std::string why = std::strerror(errno);
        stop();
        throw std::runtime_error("stream server: cannot listen: " + why);
    }
    // Reset so that a server restarted after stop streams again. The acceptor starts last, after
    // the socket and the pipe exist.
    stopping = false;
    acceptor = std::thread([this] { acceptLoop(); });
    return bound;
}

void StreamServer::Impl::stop() {
    {
        std::lock_guard lock(mutex);
        // Setting stopping ends every waitUntil. Shutting sockets down, rather than closing them,
        // wakes a blocked recv, send or poll in client threads. Each thread still closes its own
        // fd, and that happens under this same lock, so a reused descriptor is never shut down
        // here.
        stopping = true;
        for (Client& client : clients)
            if (client.fd >= 0)
                ::shutdown(client.fd, SHUT_RDWR);
    }
    stopRequested.notify_all();
    if (wakePipe[1] >= 0)
        (void)!::write(wakePipe[1], "x", 1);
    if (acceptor.joinable())
        acceptor.join();
    // The acceptor is gone, so the list no longer changes.
    for (Client& client : clients)
        client.thread.join();
    clients.clear();
    // Descriptors close only after every thread is joined, so no thread can still use them.
    for (int* fd : {&socketFd, &wakePipe[0], &wakePipe[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

void StreamServer::Impl::acceptLoop() {
    for (;;) {
        std::array<pollfd, 2> waits{{{socketFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}}};
        if (::poll(waits.data(), waits.size(), -1) < 0 && errno != EINTR)
            return;
        // A readable wake pipe means stop was called, so the loop ends even if a connection is
        // waiting too.
        if (waits[1].revents)
            return;
        // Finished clients are reaped before accepting, so they no longer count toward
        // kMaxClients.
        reapFinishedClients();
        if (!(waits[0].revents & POLLIN))
            continue;
        // A failed accept, such as a client that reset before being accepted, is skipped.
        const int fd = ::accept4(socketFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        std::lock_guard lock(mutex);
        // The check runs under the lock, so stop either sees the new client in the list or it is
        // never added. With 16 live clients a 17th is closed without a word sent.
        if (stopping || clients.size() >= kMaxClients) {
            if (!stopping)
                log.write("STREAM refused: too many clients");
            ::close(fd);
            continue;
        }
        Client& client = clients.emplace_back();
        client.fd = fd;
        client.thread = std::thread([this, &client, fd] { serve(client, fd); });
    }
}

void StreamServer::Impl::reapFinishedClients() {
    // done is read under the lock serve sets it under. Finished entries are moved to a local list,
    // so their threads are joined and their Clients destroyed without holding the mutex.
    std::list<Client> finished;
    {
        std::lock_guard lock(mutex);
        for (auto it = clients.begin(); it != clients.end();) {
            auto next = std::next(it);
            if (it->done)
                finished.splice(finished.end(), clients, it);
            it = next;
        }
    }
    for (Client& client : finished)
        client.thread.join();
}

void StreamServer::Impl::serve(Client& client, int fd) {
    // The 10-second timeout applies to each recv; a client that pauses that long partway through
    // its request is refused.
    setOption(fd, SOL_SOCKET, SO_RCVTIMEO, timeval{kRequestTimeoutSeconds, 0});
    if (std::string serial; receiveRequest(fd, serial))
        stream(fd, serial);
    else
        drainForOrderlyClose(fd);
    // Closing the socket, clearing fd and marking done happen together under the lock, so stop and
    // the reaper never see a half-finished state.
    std::lock_guard lock(mutex);
    ::close(fd);
    client.fd = -1;
    client.done = true;
}

bool StreamServer::Impl::receiveRequest(int fd, std::string& serial) {
    unsigned char prefixBytes[kPrefixSize];
    // A request is accepted only as a 12-byte prefix with the frame magic and length 200, followed
    // by a 200-byte block naming a device; each other case is logged and refused.
    if (!receiveAll(fd, prefixBytes, sizeof prefixBytes)) {
        log.write("STREAM refused: no request");
        return false;
    }
    const FramePrefix prefix = readPrefix(prefixBytes);
    if (prefix.magic != kFrameMagic) {
        log.write("STREAM refused: bad magic " + std::to_string(prefix.magic));
        return false;
    }
    if (prefix.length != static_cast<std::int32_t>(kTextBlockSize)) {
        log.write("STREAM refused: request length " + std::to_string(prefix.length));
        return false;
    }
    std::string block(kTextBlockSize, '\0');
    if (!receiveAll(fd, block.data(), block.size())) {
        log.write("STREAM refused: request cut short");
        return false;
    }
    const auto request = readRequest(block);
    if (const auto* why = std::get_if<std::string>(&request)) {
        log.write("STREAM refused: " + *why + ": " + printable(block.substr(0, block.find('\0'))));
        return false;
    }
    const auto& accepted = std::get<StreamRequest>(request);
    log.write("STREAM " + printable(accepted.text));
    serial = accepted.serial;
    return true;
}

void StreamServer::Impl::stream(int fd, const std::string& serial) {
    const Fault fault = settings.fault;
    switch (fault) {
        // These faults send no frames; returning lets serve close the connection. StreamHttp sends
        // one HTTP error page first.
        case Fault::StreamSilent:
            holdSilently(fd);
            return;
        case Fault::StreamCloseEarly:
            return;
        case Fault::StreamHttp:
            sendAll(fd, kBadRequestAnswer);
            return;
        default:
            break;
    }
    if (fault == Fault::StreamByteAtATime)
        setOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
    // exchange makes exactly one connection over the server's life the dropped one, even when
    // several clients stream at once.
    const bool drops = fault == Fault::StreamDropOnce && !droppedOnce.exchange(true);
    const auto dropAt = Clock::now() + kDropAfter;
    // With fps 10 the interval is 100 ms; fps 0 or below gives 1 s.
    const auto interval = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / std::max(1, settings.fps)));
    auto next = Clock::now();
    // The first waitUntil returns at once, because next is now; the loop ends when stop is
    // requested.
    for (int frame = 0; waitUntil(next); ++frame) {
        const double now =
            std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        std::array<std::string, 4> shots;
        for (int camera = 1; camera <= 4; ++camera)
            shots[camera - 1] = pictures.picture(serial, camera, now);
        const std::string packet = framePacket(shots, fault);

        // The faults that stop in the middle of a frame let whole frames through first: one
        // before the connection ends, a few before it falls silent.
        const bool stopsHere = (frame == 1 && (fault == Fault::StreamCutFrame ||
                                               fault == Fault::StreamResetMidFrame)) ||
                               (frame == kFramesBeforeStall && fault == Fault::StreamStall);
        if (stopsHere) {
            // Sends half the packet, rounded down: 606 of 1,212 bytes. CutFrame then closes
            // normally and Stall holds the connection. ResetMidFrame waits one interval and
            // resets, unless stop comes first.
            sendAll(fd, std::string_view(packet).substr(0, packet.size() / 2));
            if (fault == Fault::StreamStall)
                holdSilently(fd);
            if (fault == Fault::StreamResetMidFrame && waitUntil(Clock::now() + interval))
                setOption(fd, SOL_SOCKET, SO_LINGER, linger{1, 0});  // close() now resets
            return;
        }
        // Checked before sending, so the drop falls between whole packets at the first frame after
        // 2 s, about the 21st at 10 fps.
        if (drops && Clock::now() >= dropAt) {
            setOption(fd, SOL_SOCKET, SO_LINGER, linger{1, 0});  // close() now resets
            log.write("STREAM dropped");
            return;
        }
        const bool sent =
            fault == Fault::StreamByteAtATime ? sendByteAtATime(fd, packet) : sendAll(fd, packet);
        if (!sent)
            return;
        // A client that fell behind gets the next frame at once, not a burst of them.
        next = std::max(next + interval, Clock::now());
    }
}

bool StreamServer::Impl::waitUntil(Clock::time_point when) {
    std::unique_lock lock(mutex);
    // wait_until returns the predicate, so the negation is true when the deadline passed with no
    // stop requested.
    return !stopRequested.wait_until(lock, when, [this] { return stopping; });
}

StreamServer::StreamServer(StreamSettings settings, CameraPictures& pictures, AccessLog& log)
    : impl_(std::make_unique<Impl>(settings, pictures, log)) {}

// stop is idempotent: after an explicit stop this call finds nothing to join and no descriptor to
// close.
StreamServer::~StreamServer() {
    stop();
}

int StreamServer::start(const std::string& bind, int port) {
    return impl_->start(bind, port);
}

void StreamServer::stop() {
    impl_->stop();
}

}  // namespace demo
