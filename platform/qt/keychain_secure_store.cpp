#include "platform/qt/keychain_secure_store.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>

#include "platform/log.h"

namespace platform::qt {
namespace {

// Runs `job` for `key` to its end on a local event loop: the callers expect an answer at once.
void runToEnd(QKeychain::Job& job, const std::string& key) {
    job.setKey(QString::fromStdString(key));
    job.setAutoDelete(false);
    // Never the plain-file fallback some keychain back ends offer.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    if (!done)
        loop.exec();
}

}  // namespace

KeychainSecureStore::KeychainSecureStore(std::string serviceName)
    : serviceName_(std::move(serviceName)) {}

void KeychainSecureStore::fallBackToMemory(const std::string& reason) const {
    inMemory_ = true;
    logf("Warning: no keychain answers (%@); the password is kept in memory for this session only",
         reason);
}

std::optional<std::string> KeychainSecureStore::read(const std::string& key) const {
    if (!inMemory_) {
        QKeychain::ReadPasswordJob job(QString::fromStdString(serviceName_));
        runToEnd(job, key);
        if (job.error() == QKeychain::NoError)
            return job.textData().toStdString();
        if (job.error() == QKeychain::EntryNotFound)
            return std::nullopt;
        fallBackToMemory(job.errorString().toStdString());
    }
    auto it = memory_.find(key);
    return it == memory_.end() ? std::nullopt : std::optional(it->second);
}

void KeychainSecureStore::write(const std::string& key, const std::string& value) {
    if (!inMemory_) {
        QKeychain::WritePasswordJob job(QString::fromStdString(serviceName_));
        job.setTextData(QString::fromStdString(value));
        runToEnd(job, key);
        if (job.error() == QKeychain::NoError)
            return;
        fallBackToMemory(job.errorString().toStdString());
    }
    memory_[key] = value;
}

void KeychainSecureStore::remove(const std::string& key) {
    if (!inMemory_) {
        QKeychain::DeletePasswordJob job(QString::fromStdString(serviceName_));
        runToEnd(job, key);
        // An entry that was not there, or that the keychain would not delete, is no sign
        // of a missing keychain.
        if (job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound ||
            job.error() == QKeychain::CouldNotDeleteEntry)
            return;
        fallBackToMemory(job.errorString().toStdString());
    }
    memory_.erase(key);
}

}  // namespace platform::qt
