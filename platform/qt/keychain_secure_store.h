#pragma once
// The secure store over the Secret Service (QtKeychain). A read asks the keychain once per
// key, on the keychain's own thread (see keychain_thread.h), and answers on the main thread
// when the keychain does, however long that takes (a locked keyring shows its unlock
// prompt first); later reads answer from an in-memory copy. Writes and removes change the
// copy at once and go on to the keychain in order, behind any read still waiting, so no
// call ever blocks the main thread or runs an event loop there.
//
// Entries are scoped to the data directory: their service name carries a stable id of its
// canonical path, so two data directories never share or clear each other's secrets.
//
// When there is no keychain to ask (no session bus, or no Secret Service on it) the store
// keeps the secrets in memory for this process only and logs one warning: a secret is never
// written to a file. A keychain that is there but slow, or fails a request, is kept: the
// failed request is logged, a failed read answers absent, and later requests go to it.

#include <QString>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/keychain_thread.h"
#include "platform/stores.h"

namespace platform::qt {

class KeychainSecureStore : public SecureStore {
  public:
    // `serviceName` is the brand's; made on the main thread.
    KeychainSecureStore(const std::string& serviceName, const std::filesystem::path& dataDirectory);
    // Finishes the requests still on their way (see KeychainThread::kFinishBound); their
    // answers reach nobody.
    ~KeychainSecureStore() override;

    void readAsync(const std::string& key, ReadDone done) override;
    void write(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

    // True once the keychain was found missing and the secrets live in memory.
    bool usesMemory() const { return state_->inMemory; }
    // Reads asked of the keychain and not answered yet.
    int pendingReads() const;

    // The keychain's service name for the entries of `dataDirectory`.
    static QString entryService(const std::string& serviceName,
                                const std::filesystem::path& dataDirectory);

  private:
    // Main thread only; shared with the answers on their way there, which drop it once the
    // store is gone.
    struct State {
        // What the store holds: an absent value is a key known to have no entry.
        std::map<std::string, std::optional<std::string>> copy;
        // The reads waiting for the keychain's answer, by key.
        std::map<std::string, std::vector<ReadDone>> waiting;
        bool inMemory = false;

        std::optional<std::string> valueOf(const std::string& key) const;
        void readAnswered(const std::string& key, const KeychainAnswer& answer);
    };

    void writeThrough(KeychainRequest request);

    const QString service_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace platform::qt
