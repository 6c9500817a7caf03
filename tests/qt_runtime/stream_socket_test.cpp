// The Qt runtime's stream sockets from workers against a loopback listener of the test's
// own: a round trip to the end of the stream, a reset as an error, refused and timed-out
// connects, a cancel ending a connect, a wait or a read that would never return, and a name
// lookup that hangs without holding the worker.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/environment.h"
#include "platform/qt/posix_stream_sockets.h"
#include "platform/qt/qt_run_loop.h"
#include "platform/qt/thread_pool_workers.h"
#include "platform/scope.h"
#include "tests/qt/event_loop.h"
#include "tests/qt/loopback_http_server.h"

namespace {

using platform::ConnectOutcome;
using platform::StreamEvent;
using platform::WorkerContext;

constexpr double kHour = 3600;   // a time limit no test reaches
constexpr int kGuardMs = 20000;  // the listener's side never waits longer
constexpr const char* kLoopback = "127.0.0.1";

// Waits for `events` on `fd`, at most kGuardMs.
bool ready(int fd, short events) {
    pollfd entry{fd, events, 0};
    return ::poll(&entry, 1, kGuardMs) == 1;
}

// One accepted connection, played by the test with plain blocking calls.
class Peer {
  public:
    explicit Peer(int fd) : fd_(fd) {}
    ~Peer() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    std::string receive(std::size_t count) {
        std::string bytes;
        char buffer[4096];
        while (bytes.size() < count && ready(fd_, POLLIN)) {
            const ssize_t got =
                ::recv(fd_, buffer, std::min(sizeof buffer, count - bytes.size()), 0);
            if (got <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void endStream() { ::shutdown(fd_, SHUT_WR); }
    // Closes with a reset instead of an orderly end.
    void reset() {
        const linger abort{1, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

// A TCP listener on a free loopback port.
class Listener {
  public:
    explicit Listener(int backlog = 8) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        const bool listening =
            ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_, backlog) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        EXPECT_TRUE(listening);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() {
        for (int filler : fillers_)
            ::close(filler);
        ::close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const { return port_; }

    std::unique_ptr<Peer> accept() {
        EXPECT_TRUE(ready(fd_, POLLIN)) << "no connection came";
        return std::make_unique<Peer>(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
    }

    // For a listener made with backlog 0: one connection of its own fills the queue, so the
    // SYN of any later connect is dropped and that connect gets no answer.
    void fillBacklog() {
        const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        fillers_.push_back(filler);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port_));
        ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }

  private:
    int fd_;
    int port_ = 0;
    std::vector<int> fillers_;
};

class QtStreamSocketTest : public ::testing::Test {
  protected:
    QtStreamSocketTest() {
        environment.runLoop = &loop;
        environment.workers = workers.get();
        environment.sockets = &sockets;
        platform::setEnvironment(&environment);
    }
    ~QtStreamSocketTest() override {
        owner.reset();
        workers.reset();
        platform::setEnvironment(nullptr);
    }

    // Opens a socket to `port`, writes `request`, then reads in pieces of up to `readSize`
    // bytes, one read per event, until the end, an error or a cancel. What came, as text,
    // lands in `transcript` on the main thread.
    void startReader(int port, std::string request, std::size_t readSize, double timeout = 10) {
        owner->startWorker([this, port, request, readSize, timeout](WorkerContext& job) {
            std::vector<std::string> lines;
            auto opened = platform::installedSockets()->open(job, kLoopback, port, timeout);
            lines.push_back(nameOf(opened.outcome));
            if (opened.socket) {
                platform::StreamSocket& socket = *opened.socket;
                lines.push_back("wrote " +
                                std::to_string(socket.write(job, request.data(), request.size())));
                std::string received;
                StreamEvent event;
                while ((event = socket.waitForEvent(job)) == StreamEvent::BytesAvailable) {
                    std::string buffer(readSize, '\0');
                    const long count = socket.read(job, buffer.data(), readSize);
                    if (count <= 0) {
                        lines.push_back("read " + std::to_string(count) + " after bytes");
                        break;
                    }
                    received.append(buffer, 0, static_cast<std::size_t>(count));
                }
                if (!received.empty())
                    lines.push_back("received " + received);
                char byte;
                lines.push_back(std::string(nameOf(event)) + ", read " +
                                std::to_string(socket.read(job, &byte, 1)) + ", write " +
                                std::to_string(socket.write(job, "x", 1)));
            }
            job.post([this, lines] { transcript = lines; });
        });
    }
    const std::optional<std::vector<std::string>>& waitForTranscript() {
        EXPECT_TRUE(qt_testing::runUntil([&] { return transcript.has_value(); }));
        return transcript;
    }

    platform::qt::QtRunLoop loop;
    platform::qt::PosixStreamSockets sockets;
    std::unique_ptr<platform::qt::ThreadPoolWorkers> workers =
        std::make_unique<platform::qt::ThreadPoolWorkers>(loop);
    platform::Environment environment;
    std::unique_ptr<platform::Scope> owner = std::make_unique<platform::Scope>();
    std::optional<std::vector<std::string>> transcript;  // main thread only
};

TEST_F(QtStreamSocketTest, WritesTheRequestAndReadsEveryByteUntilTheEnd) {
    Listener listener;
    std::string request(212, '\0');
    for (std::size_t i = 0; i < request.size(); ++i)
        request[i] = static_cast<char>(i);
    // More than the socket buffers hold at once, so that reads come in many pieces.
    std::string reply;
    for (int i = 0; reply.size() < 600000; ++i)
        reply += "frame " + std::to_string(i) + ";";
    startReader(listener.port(), request, 1000);
    const auto peer = listener.accept();
    EXPECT_EQ(peer->receive(request.size()), request);
    peer->send(reply.substr(0, 5));
    peer->send(reply.substr(5));
    peer->endStream();
    const auto& lines = waitForTranscript();
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->size(), 4u);
    EXPECT_EQ((*lines)[0], "connected");
    EXPECT_EQ((*lines)[1], "wrote 212");
    EXPECT_TRUE((*lines)[2] == "received " + reply) << (*lines)[2].size();
    // The end stays: reads keep returning 0. Our side may still write.
    EXPECT_EQ((*lines)[3], "end, read 0, write 1");
}

TEST_F(QtStreamSocketTest, AResetIsAnErrorThatStays) {
    Listener listener;
    startReader(listener.port(), "request", 100);
    auto peer = listener.accept();
    EXPECT_EQ(peer->receive(7), "request");
    peer->reset();
    const auto& lines = waitForTranscript();
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines,
              (std::vector<std::string>{"connected", "wrote 7", "error, read -1, write -1"}));
}

TEST_F(QtStreamSocketTest, FailedConnects) {
    struct Case {
        const char* name;
        bool listening;  // with its backlog full; else nothing listens on the port
        std::string expected;
    };
    const Case cases[] = {
        {"nothing listens", false, "refused"},
        {"no answer within the limit", true, "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transcript.reset();
        std::optional<Listener> full;
        std::optional<qt_testing::RefusingPort> refusing;
        if (c.listening) {
            full.emplace(0);
            full->fillBacklog();
        } else {
            refusing.emplace();
        }
        const int port = c.listening ? full->port() : refusing->port();
        startReader(port, "request", 1, 0.3);
        const auto& lines = waitForTranscript();
        ASSERT_TRUE(lines);
        EXPECT_EQ(*lines, std::vector<std::string>{c.expected});
    }
}

TEST_F(QtStreamSocketTest, CancelEndsACallThatWouldNeverReturn) {
    enum class Call { Connect, Wait, Read };
    struct Case {
        const char* name;
        Call call;
        std::string expected;
    };
    const Case cases[] = {
        {"a connect that gets no answer", Call::Connect, "cancelled"},
        {"a wait on a silent stream", Call::Wait, "cancelled"},
        {"a read on a silent stream", Call::Read, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener(0);
        if (c.call == Call::Connect)
            listener.fillBacklog();
        std::atomic<bool> blocking{false};
        std::atomic<bool> ended{false};
        std::string result;  // written by the job before `ended`
        const auto id =
            owner->startWorker([&, port = listener.port(), call = c.call](WorkerContext& job) {
                if (call == Call::Connect)
                    blocking = true;
                auto opened = platform::installedSockets()->open(job, kLoopback, port, kHour);
                if (call == Call::Connect || !opened.socket) {
                    result = nameOf(opened.outcome);
                } else if (call == Call::Wait) {
                    blocking = true;
                    result = nameOf(opened.socket->waitForEvent(job));
                } else {
                    blocking = true;
                    char buffer[16];
                    result = std::to_string(opened.socket->read(job, buffer, sizeof buffer));
                }
                ended = true;
            });
        ASSERT_TRUE(qt_testing::runUntil([&] { return blocking.load(); }));
        // Time for the call to enter its wait; it must still be there.
        qt_testing::runFor(0.1);
        EXPECT_FALSE(ended.load());
        owner->cancelWorker(id);
        ASSERT_TRUE(qt_testing::runUntil([&] { return ended.load(); }));
        EXPECT_EQ(result, c.expected);
    }
}

// A name resolver that hangs until the test lets it go, as a lookup whose DNS server never
// answers; then it finds the loopback address. Shared with the lookup's thread.
struct HangingResolver {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    bool returned = false;

    static platform::qt::NameResolver of(std::shared_ptr<HangingResolver> resolver) {
        return [resolver](const std::string&, int port) {
            std::unique_lock lock(resolver->mutex);
            resolver->entered = true;
            resolver->changed.notify_all();
            resolver->changed.wait(lock, [&] { return resolver->released; });
            auto found = platform::qt::systemNameLookup(kLoopback, port);
            resolver->returned = true;
            resolver->changed.notify_all();
            return found;
        };
    }
    bool waitFor(bool HangingResolver::*flag) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(kGuardMs),
                                [&] { return this->*flag; });
    }
    bool is(bool HangingResolver::*flag) {
        std::lock_guard lock(mutex);
        return this->*flag;
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

// getaddrinfo cannot be interrupted: a cancel or the time limit must free the worker while
// the lookup still hangs, so that a pool thread is never lost to a dead name server.
TEST_F(QtStreamSocketTest, AHangingNameLookupHoldsNoWorker) {
    struct Case {
        const char* name;
        double timeout;
        bool cancel;
        std::string expected;
    };
    const Case cases[] = {
        {"cancelled", kHour, true, "cancelled"},
        {"past the time limit", 0.2, false, "timed out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto resolver = std::make_shared<HangingResolver>();
        platform::qt::PosixStreamSockets hanging(HangingResolver::of(resolver));
        environment.sockets = &hanging;
        platform::setEnvironment(&environment);
        std::atomic<bool> ended{false};
        std::string result;  // written by the job before `ended`
        const auto id = owner->startWorker([&, timeout = c.timeout](WorkerContext& job) {
            result = nameOf(
                platform::installedSockets()->open(job, "camera.example", 1, timeout).outcome);
            ended = true;
        });
        ASSERT_TRUE(resolver->waitFor(&HangingResolver::entered));
        if (c.cancel)
            owner->cancelWorker(id);
        ASSERT_TRUE(qt_testing::runUntil([&] { return ended.load(); }));
        EXPECT_EQ(result, c.expected);
        EXPECT_FALSE(resolver->is(&HangingResolver::returned)) << "the lookup still hangs";
        // Let it go, so that its thread ends before the test does.
        resolver->release();
        ASSERT_TRUE(resolver->waitFor(&HangingResolver::returned));
        environment.sockets = &sockets;
        platform::setEnvironment(&environment);
    }
}

}  // namespace
