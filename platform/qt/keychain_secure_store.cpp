#include "platform/qt/keychain_secure_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <memory>
#include <utility>

#include "platform/log.h"
#include "platform/main_thread.h"

namespace platform::qt {

QString KeychainSecureStore::entryService(const std::string& serviceName,
                                          const std::filesystem::path& dataDirectory) {
    // A hash, not the path itself: stable for the directory, and free of whatever
    // characters a path may hold.
    const auto path = std::filesystem::weakly_canonical(std::filesystem::absolute(dataDirectory));
    const QByteArray id = QCryptographicHash::hash(QByteArray::fromStdString(path.string()),
                                                   QCryptographicHash::Sha256)
                              .toHex()
                              .left(16);
    return QString::fromStdString(serviceName) + " data " + QString::fromLatin1(id);
}

namespace {

// Runs `task` on the main thread at a later turn of its event loop.
void onMainThread(std::function<void()> task) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(task), Qt::QueuedConnection);
}

void fallBackToMemory(bool& inMemory, const std::string& reason) {
    if (inMemory)
        return;
    inMemory = true;
    logf("Warning: no keychain answers (%@); the password is kept in memory for this session only",
         reason);
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(const std::string& serviceName,
                                         const std::filesystem::path& dataDirectory)
    : service_(entryService(serviceName, dataDirectory)) {}

KeychainSecureStore::~KeychainSecureStore() {
    KeychainThread::shared().finish(KeychainThread::kFinishBound);
}

std::optional<std::string> KeychainSecureStore::State::valueOf(const std::string& key) const {
    const auto known = copy.find(key);
    return known == copy.end() ? std::nullopt : known->second;
}

void KeychainSecureStore::readAsync(const std::string& key, ReadDone done) {
    PLATFORM_ASSERT_MAIN_THREAD();
    std::weak_ptr<State> state = state_;
    if (state_->inMemory || state_->copy.contains(key)) {
        onMainThread([state, key, done = std::move(done)] {
            if (auto alive = state.lock())
                done(alive->valueOf(key));
        });
        return;
    }
    auto& waiting = state_->waiting[key];
    waiting.push_back(std::move(done));
    if (waiting.size() > 1)
        return;  // asked already
    // No bound: a keychain behind its unlock prompt waits for the user, and one that does
    // not answer at all ends the request with a D-Bus time-out.
    KeychainThread::shared().submit(service_, {KeychainRequest::Kind::Read, key},
                                    [state, key](const KeychainAnswer& answer) {
                                        onMainThread([state, key, answer] {
                                            if (auto alive = state.lock())
                                                alive->readAnswered(key, answer);
                                        });
                                    });
}

void KeychainSecureStore::State::readAnswered(const std::string& key,
                                              const KeychainAnswer& answer) {
    if (!answer.failed) {
        // A write or remove made while the read waited is newer than the keychain's answer.
        copy.emplace(key, answer.value);
    } else if (answer.serviceMissing) {
        fallBackToMemory(inMemory, answer.error);
    } else {
        // Asked again at the next read.
        logf("Warning: the keychain did not give %@ (%@); it reads as absent for now", key,
             answer.error);
    }
    const auto callbacks = std::move(waiting[key]);
    waiting.erase(key);
    // Each may change the store (a save, say); none waits for the others.
    for (const auto& done : callbacks)
        done(valueOf(key));
}

int KeychainSecureStore::pendingReads() const {
    int count = 0;
    for (const auto& [key, callbacks] : state_->waiting)
        count += static_cast<int>(callbacks.size());
    return count;
}

void KeychainSecureStore::write(const std::string& key, const std::string& value) {
    PLATFORM_ASSERT_MAIN_THREAD();
    state_->copy[key] = value;
    writeThrough({KeychainRequest::Kind::Write, key, value});
}

void KeychainSecureStore::remove(const std::string& key) {
    PLATFORM_ASSERT_MAIN_THREAD();
    state_->copy[key] = std::nullopt;
    writeThrough({KeychainRequest::Kind::Remove, key});
}

void KeychainSecureStore::writeThrough(KeychainRequest request) {
    if (state_->inMemory)
        return;
    std::weak_ptr<State> state = state_;
    KeychainThread::shared().submit(
        service_, std::move(request), [state](const KeychainAnswer& answer) {
            if (!answer.failed)
                return;
            onMainThread([state, answer] {
                auto alive = state.lock();
                if (!alive)
                    return;
                if (answer.serviceMissing) {
                    fallBackToMemory(alive->inMemory, answer.error);
                } else {
                    // The copy keeps it for this session; the next change tries again.
                    logf("Warning: the keychain did not keep a change (%@)", answer.error);
                }
            });
        });
}

}  // namespace platform::qt
