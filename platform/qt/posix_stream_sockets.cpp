/*
 * Opens TCP connections and wraps them as cancellable `StreamSocket`s. `open` first resolves the
 * host through `lookUp`, on a detached thread, under one deadline that covers both the lookup and
 * every connect attempt. It then tries each address with a non-blocking connect, and on success
 * hands the connected socket and its eventfd to a `PosixSocket`. Every blocking step goes through
 * `waitFor`, which polls the socket together with that eventfd. A `WakeUp` held for the length of
 * each call makes the job's cancel write to the eventfd.
 */
#include "platform/qt/posix_stream_sockets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::qt {
namespace {

using Clock = std::chrono::steady_clock;

// A file descriptor, closed when it goes.
class Fd {
  public:
    // Owns at most one descriptor; -1 means none.
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    // A move closes the descriptor held so far, then takes over the other's, leaving the other
    // empty. The self-move check keeps a descriptor from being closed under itself.
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};

std::string describe(int error) {
    return std::system_category().message(error);
}

enum class Ready { Yes, Cancelled, TimedOut, Failed };

// Waits until `fd` has one of `events`, the wake fd is signalled or `deadline` passes.
Ready waitFor(int fd, short events, int wakeFd, std::optional<Clock::time_point> deadline) {
    for (;;) {
        int timeoutMs = -1;
        if (deadline) {
            // Rounded up, so `poll` does not wake a fraction of a millisecond before the deadline.
            // Clamped to 0..`INT_MAX` because `poll` takes an int, and a past deadline means 0,
            // that is, no waiting.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}};
        const int count = ::poll(fds, 2, timeoutMs);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return Ready::Failed;
        }
        // The wake fd is checked first, so a cancel wins even when the socket is ready in the same
        // round.
        if (fds[1].revents != 0)
            return Ready::Cancelled;
        // Any `revents` counts, error and hang-up included: the caller learns the actual error
        // from its next send, recv or `SO_ERROR`.
        if (fds[0].revents != 0)
            return Ready::Yes;
        // A `poll` that returned 0 before the deadline, or with no deadline at all, simply goes
        // round again.
        if (deadline && Clock::now() >= *deadline)
            return Ready::TimedOut;
    }
}

// Signals `wakeFd` when `job` is cancelled, for as long as it lives.
WakeUp wakeOnCancel(WorkerContext& job, int wakeFd) {
    return job.onCancel([wakeFd] { eventfd_write(wakeFd, 1); });
}

class PosixSocket final : public StreamSocket {
  public:
    PosixSocket(Fd socket, Fd wake) : socket_(std::move(socket)), wake_(std::move(wake)) {}

    // Returns `count` only when every byte went out; any cancel, error or closed socket returns
    // -1, and a partial send is not reported. `MSG_NOSIGNAL` keeps a closed peer from raising
    // `SIGPIPE`. `MSG_DONTWAIT` leaves all blocking to `waitFor`, where a cancel can end it.
    long write(WorkerContext& job, const void* bytes, std::size_t count) override {
        const WakeUp wake = wakeOnCancel(job, wake_.get());
        const auto* next = static_cast<const char*>(bytes);
        std::size_t left = count;
        while (left > 0) {
            if (job.isCancelled() || !usable())
                return -1;
            const ssize_t sent = ::send(socket_.get(), next, left, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent >= 0) {
                next += sent;
                left -= static_cast<std::size_t>(sent);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (waitFor(socket_.get(), POLLOUT, wake_.get(), std::nullopt) != Ready::Yes)
                    return -1;
            } else if (errno != EINTR) {
                broken_ = true;
                return -1;
            }
        }
        return static_cast<long>(count);
    }

    // Peeking one byte tells data from end of stream without consuming anything. A hard error only
    // sets `broken_`; the next round's `usable()` check turns it into `Error`.
    StreamEvent waitForEvent(WorkerContext& job) override {
        const WakeUp wake = wakeOnCancel(job, wake_.get());
        for (;;) {
            if (job.isCancelled())
                return StreamEvent::Cancelled;
            if (!usable())
                return StreamEvent::Error;
            char byte;
            const ssize_t peeked = ::recv(socket_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (peeked > 0)
                return StreamEvent::BytesAvailable;
            if (peeked == 0)
                return StreamEvent::End;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                const Ready ready = waitFor(socket_.get(), POLLIN, wake_.get(), std::nullopt);
                if (ready == Ready::Cancelled)
                    return StreamEvent::Cancelled;
                if (ready == Ready::Failed)
                    return StreamEvent::Error;
            } else if (errno != EINTR) {
                broken_ = true;
            }
        }
    }

    // Never blocks: would-block and `EINTR` just answer false, and only other errors mark the
    // socket broken.
    bool bytesAvailable() override {
        if (!usable())
            return false;
        char byte;
        const ssize_t peeked = ::recv(socket_.get(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            broken_ = true;
        return peeked > 0;
    }

    long read(WorkerContext& job, void* buffer, std::size_t max) override {
        // Handled before `recv`, whose 0 would otherwise read as end of stream.
        if (max == 0)
            return 0;
        const WakeUp wake = wakeOnCancel(job, wake_.get());
        for (;;) {
            if (job.isCancelled() || !usable())
                return -1;
            const ssize_t count = ::recv(socket_.get(), buffer, max, MSG_DONTWAIT);
            // A count of 0 here is the peer's orderly shutdown.
            if (count >= 0)
                return static_cast<long>(count);
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (waitFor(socket_.get(), POLLIN, wake_.get(), std::nullopt) != Ready::Yes)
                    return -1;
            } else if (errno != EINTR) {
                broken_ = true;
                return -1;
            }
        }
    }

    // Only the TCP socket closes here; from then on `usable()` is false, so every call fails at
    // once.
    void close() override { socket_.reset(); }

  private:
    // The kernel reports a socket's error once; it stays reported here.
    bool usable() const { return socket_.get() >= 0 && !broken_; }

    Fd socket_;
    Fd wake_;  // signalled by a cancel of the job in a call
    bool broken_ = false;
};

enum class LookupEnd { Answered, Cancelled, TimedOut };

// Runs `resolver` on a thread of its own and waits for its answer until `job` is cancelled
// or `deadline` passes: a lookup that hangs then holds its own thread, never the worker's.
LookupEnd lookUp(WorkerContext& job, const NameResolver& resolver, const std::string& host,
                 int port, Clock::time_point deadline, NameLookup& answer) {
    // Shared with the lookup's thread, which may outlive this call.
    struct Pending {
        std::mutex mutex;
        std::condition_variable changed;
        std::optional<NameLookup> answer;
        bool cancelled = false;
    };
    // Held by shared pointer, so the detached thread can still write its answer after this call
    // has returned on a timeout or cancel. The thread gets its own copies of `resolver` and
    // `host`.
    const auto pending = std::make_shared<Pending>();
    try {
        std::thread([pending, resolver, host, port] {
            NameLookup found = resolver(host, port);
            std::lock_guard lock(pending->mutex);
            pending->answer = std::move(found);
            pending->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // `EAI_SYSTEM` is not among the codes `open` reads as an unknown host, so this ends as
        // `ConnectOutcome::Failed`.
        answer = {.error = EAI_SYSTEM};  // no thread to be had
        return LookupEnd::Answered;
    }
    const WakeUp wake = job.onCancel([pending] {
        std::lock_guard lock(pending->mutex);
        pending->cancelled = true;
        pending->changed.notify_all();
    });
    std::unique_lock lock(pending->mutex);
    // `wait_until` returns false only if the deadline passed with neither an answer nor a cancel.
    if (!pending->changed.wait_until(lock, deadline,
                                     [&] { return pending->answer || pending->cancelled; }))
        return LookupEnd::TimedOut;
    // When an answer and a cancel both arrived, the cancel wins.
    if (pending->cancelled)
        return LookupEnd::Cancelled;
    answer = std::move(*pending->answer);
    return LookupEnd::Answered;
}

ConnectOutcome outcomeOf(int error) {
    switch (error) {
        case ECONNREFUSED:
            return ConnectOutcome::Refused;
        case ETIMEDOUT:
            return ConnectOutcome::TimedOut;
        default:
            return ConnectOutcome::Failed;
    }
}

}  // namespace

// `AF_UNSPEC` asks for both IPv4 and IPv6 addresses, and the port goes in as the service string.
// The list is freed by `freeaddrinfo` once the last `shared_ptr` to it goes.
NameLookup systemNameLookup(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (error != 0)
        return {.error = error};
    return {.error = 0, .addresses = std::shared_ptr<const addrinfo>(found, ::freeaddrinfo)};
}

OpenedSocket PosixStreamSockets::open(WorkerContext& job, const std::string& host, int port,
                                      double timeoutSeconds) {
    const auto cancelled = [] {
        return OpenedSocket{.outcome = ConnectOutcome::Cancelled, .detail = "Cancelled"};
    };
    if (job.isCancelled())
        return cancelled();
    // Bad ports are rejected before any lookup. For example, 0 gives "Bad port 0".
    if (port <= 0 || port > 65535)
        return {.outcome = ConnectOutcome::Failed, .detail = "Bad port " + std::to_string(port)};
    // The clamp keeps the conversion to clock ticks from overflowing, and makes a negative limit
    // mean no time at all. This one deadline covers the lookup and every address tried.
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(std::clamp(timeoutSeconds, 0.0, 1e7)));

    NameLookup lookup;
    switch (lookUp(job, resolver_, host, port, deadline, lookup)) {
        case LookupEnd::Cancelled:
            return cancelled();
        case LookupEnd::TimedOut:
            return {.outcome = ConnectOutcome::TimedOut, .detail = "Name lookup timed out"};
        case LookupEnd::Answered:
            break;
    }
    if (lookup.error != 0) {
        const bool unknown = lookup.error == EAI_NONAME || lookup.error == EAI_NODATA ||
                             lookup.error == EAI_FAIL || lookup.error == EAI_AGAIN;
        return {.outcome = unknown ? ConnectOutcome::UnknownHost : ConnectOutcome::Failed,
                .detail = ::gai_strerror(lookup.error)};
    }

    // One eventfd serves all of the connect attempts; on success it passes to the socket as that
    // socket's `wake_`.
    Fd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (wake.get() < 0)
        return {.outcome = ConnectOutcome::Failed, .detail = describe(errno)};
    const WakeUp wakeUp = wakeOnCancel(job, wake.get());

    // Starts as `ECONNREFUSED`, so a lookup that found no addresses reports `Refused`.
    int lastError = ECONNREFUSED;
    for (const addrinfo* address = lookup.addresses.get(); address != nullptr;
         address = address->ai_next) {
        // Each failed socket is closed by `Fd` when the loop moves on to the next address.
        Fd socket(::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                           address->ai_protocol));
        if (socket.get() < 0) {
            lastError = errno;
            continue;
        }
        int error = 0;
        if (::connect(socket.get(), address->ai_addr, address->ai_addrlen) != 0) {
            error = errno;
            // A non-blocking connect finishes later: writable means it ended, and `SO_ERROR` then
            // tells whether it worked.
            if (error == EINPROGRESS) {
                switch (waitFor(socket.get(), POLLOUT, wake.get(), deadline)) {
                    case Ready::Cancelled:
                        return cancelled();
                    case Ready::TimedOut:
                        // A timeout ends the whole connect; the remaining addresses are not tried.
                        return {.outcome = ConnectOutcome::TimedOut, .detail = describe(ETIMEDOUT)};
                    case Ready::Failed:
                        error = errno;
                        break;
                    case Ready::Yes: {
                        socklen_t length = sizeof error;
                        if (::getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                            error = errno;
                        break;
                    }
                }
            }
        }
        if (error != 0) {
            lastError = error;
            continue;
        }
        // Frames and requests are small and must not wait to be joined.
        const int on = 1;
        ::setsockopt(socket.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return {.outcome = ConnectOutcome::Connected,
                .socket = std::make_unique<PosixSocket>(std::move(socket), std::move(wake))};
    }
    // A cancel that came while the last attempts failed is reported as a cancel, not as their
    // error.
    if (job.isCancelled())
        return cancelled();
    return {.outcome = outcomeOf(lastError), .detail = describe(lastError)};
}

}  // namespace platform::qt
