#pragma once
// The keychain's own thread: QtKeychain jobs run there one at a time, in the order they
// were asked for, on that thread's event loop. So the main thread never runs an event loop
// of its own to wait for the keychain, and a later write is never overtaken by an earlier
// one.
//
// One for the process, never stopped: QtKeychain queues its jobs in an object bound to the
// thread of the first job, and a job on any other thread would wait on it forever once that
// thread ended.

#include <QObject>
#include <QString>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace platform::qt {

struct KeychainRequest {
    enum class Kind { Read, Write, Remove };
    Kind kind;
    std::string key;
    std::string value{};  // what a Write stores
};

struct KeychainAnswer {
    // The keychain did not do it. A missing entry is no failure: a Read answers it as an
    // absent value, and a Remove has nothing to do.
    bool failed = false;
    std::string error{};
    std::optional<std::string> value{};  // what a Read found
    // It failed because there is no keychain to ask: no session bus, or no keychain service
    // on it (none running, none the bus could start). A slow one that timed out, a locked
    // one whose prompt was dismissed, or any other failure of a service that is there, is
    // not missing.
    bool serviceMissing = false;
};

class KeychainThread {
  public:
    using Callback = std::function<void(const KeychainAnswer&)>;

    // Started at the first call.
    static KeychainThread& shared();
    KeychainThread(const KeychainThread&) = delete;
    KeychainThread& operator=(const KeychainThread&) = delete;

    // From any thread: `request` on the entry of `service`; `done` is called on the
    // keychain thread once the request ended.
    void submit(const QString& service, KeychainRequest request, Callback done);

    // Waits until every request submitted so far has ended; false when `bound` ran out.
    bool finish(std::chrono::milliseconds bound);

    static constexpr std::chrono::milliseconds kFinishBound{5000};

  private:
    struct Pending {
        QString service;
        KeychainRequest request;
        Callback done;
    };

    KeychainThread();
    ~KeychainThread() = default;

    // On the keychain thread: starts the job for the oldest pending request.
    void startNext();
    void ended(const KeychainAnswer& answer);

    QThread thread_;
    QObject* runner_;  // lives on thread_

    std::mutex mutex_;
    std::condition_variable idle_;
    std::deque<Pending> pending_;  // the front one runs while busy_
    bool busy_ = false;
};

}  // namespace platform::qt
