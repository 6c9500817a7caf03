#include "platform/qt/keychain_secure_store.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <future>
#include <memory>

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

std::optional<std::string> KeychainSecureStore::read(const std::string& key) const {
    PLATFORM_ASSERT_MAIN_THREAD();
    auto known = copy_.find(key);
    if (known == copy_.end())
        known = copy_.emplace(key, load(key)).first;
    return known->second;
}

// The one read that waits: the app reads its password once, at launch. The main thread
// blocks here without running its event loop, so nothing of the app (no tap, no timer)
// runs inside the wait; the keychain thread answers from its own event loop and needs
// nothing from this one. The bound keeps an unanswered keychain from holding the app.
std::optional<std::string> KeychainSecureStore::load(const std::string& key) const {
    if (*inMemory_)
        return std::nullopt;
    auto answer = std::make_shared<std::promise<KeychainAnswer>>();
    std::future<KeychainAnswer> future = answer->get_future();
    KeychainThread::shared().submit(
        service_, {KeychainRequest::Kind::Read, key},
        [answer](const KeychainAnswer& found) { answer->set_value(found); });
    if (future.wait_for(kFirstReadBound) != std::future_status::ready) {
        fallBackToMemory(*inMemory_,
                         "no answer within " + std::to_string(kFirstReadBound.count()) + " s");
        return std::nullopt;
    }
    const KeychainAnswer found = future.get();
    if (found.failed)
        fallBackToMemory(*inMemory_, found.error);
    return found.value;
}

void KeychainSecureStore::write(const std::string& key, const std::string& value) {
    PLATFORM_ASSERT_MAIN_THREAD();
    copy_[key] = value;
    writeThrough({KeychainRequest::Kind::Write, key, value});
}

void KeychainSecureStore::remove(const std::string& key) {
    PLATFORM_ASSERT_MAIN_THREAD();
    copy_[key] = std::nullopt;
    writeThrough({KeychainRequest::Kind::Remove, key});
}

void KeychainSecureStore::writeThrough(KeychainRequest request) {
    if (*inMemory_)
        return;
    std::weak_ptr<bool> inMemory = inMemory_;
    KeychainThread::shared().submit(service_, std::move(request),
                                    [inMemory](const KeychainAnswer& answer) {
                                        if (!answer.failed)
                                            return;
                                        QMetaObject::invokeMethod(
                                            QCoreApplication::instance(),
                                            [inMemory, error = answer.error] {
                                                if (auto flag = inMemory.lock())
                                                    fallBackToMemory(*flag, error);
                                            },
                                            Qt::QueuedConnection);
                                    });
}

}  // namespace platform::qt
