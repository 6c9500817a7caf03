#include "platform/qt/keychain_thread.h"

#include <qt6keychain/keychain.h>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>

namespace platform::qt {
namespace {

using Kind = KeychainRequest::Kind;

QKeychain::Job* makeJob(const KeychainRequest& request, const QString& service, QObject* parent) {
    QKeychain::Job* job = nullptr;
    switch (request.kind) {
        case Kind::Read:
            job = new QKeychain::ReadPasswordJob(service, parent);
            break;
        case Kind::Write: {
            auto* write = new QKeychain::WritePasswordJob(service, parent);
            write->setTextData(QString::fromStdString(request.value));
            job = write;
            break;
        }
        case Kind::Remove:
            job = new QKeychain::DeletePasswordJob(service, parent);
            break;
    }
    job->setKey(QString::fromStdString(request.key));
    // Never the plain-file fallback some keychain back ends offer.
    job->setInsecureFallback(false);
    return job;
}

// On the keychain thread, after a failure: nothing could have answered. The session bus
// answers these itself (the keychain service may be the one that is slow). The names are
// those of the services QtKeychain talks to: the Secret Service, or KDE's wallet.
bool noKeychainService() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (daemon == nullptr)
        return true;
    const QStringList activatable = daemon->activatableServiceNames().value();
    for (const QString name : {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5",
                               "org.kde.kwalletd"}) {
        if (daemon->isServiceRegistered(name).value() || activatable.contains(name))
            return false;
    }
    return true;
}

KeychainAnswer answerOf(const KeychainRequest& request, const QKeychain::Job& job) {
    switch (job.error()) {
        case QKeychain::NoError:
            if (request.kind == Kind::Read)
                return {.value = static_cast<const QKeychain::ReadPasswordJob&>(job)
                                     .textData()
                                     .toStdString()};
            return {};
        case QKeychain::EntryNotFound:
            if (request.kind != Kind::Write)
                return {};
            break;
        case QKeychain::CouldNotDeleteEntry:
            // A keychain that keeps an entry still answers: no reason to stop using it.
            if (request.kind == Kind::Remove)
                return {};
            break;
        default:
            break;
    }
    return {.failed = true,
            .error = job.errorString().toStdString(),
            .serviceMissing = job.error() == QKeychain::NoBackendAvailable || noKeychainService()};
}

}  // namespace

KeychainThread& KeychainThread::shared() {
    // Never destroyed: the thread runs until the process ends.
    static auto* const keychain = new KeychainThread;
    return *keychain;
}

KeychainThread::KeychainThread() : runner_(new QObject) {
    runner_->moveToThread(&thread_);
    thread_.setObjectName("keychain");
    thread_.start();
}

void KeychainThread::submit(const QString& service, KeychainRequest request, Callback done) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back({service, std::move(request), std::move(done)});
        if (busy_)
            return;
        busy_ = true;
    }
    QMetaObject::invokeMethod(
        runner_, [this] { startNext(); }, Qt::QueuedConnection);
}

bool KeychainThread::finish(std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, bound, [this] { return !busy_; });
}

void KeychainThread::startNext() {
    QString service;
    KeychainRequest request{};
    {
        std::lock_guard lock(mutex_);
        service = pending_.front().service;
        request = pending_.front().request;
    }
    QKeychain::Job* job = makeJob(request, service, runner_);
    QObject::connect(job, &QKeychain::Job::finished, runner_,
                     [this, request, job] { ended(answerOf(request, *job)); });
    job->start();
}

void KeychainThread::ended(const KeychainAnswer& answer) {
    Callback done;
    {
        std::lock_guard lock(mutex_);
        done = std::move(pending_.front().done);
    }
    done(answer);
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        pending_.pop_front();
        more = busy_ = !pending_.empty();
    }
    if (!more) {
        idle_.notify_all();
        return;
    }
    // Queued, not called: a job that ends inside start() must not deepen the stack.
    QMetaObject::invokeMethod(
        runner_, [this] { startNext(); }, Qt::QueuedConnection);
}

}  // namespace platform::qt
