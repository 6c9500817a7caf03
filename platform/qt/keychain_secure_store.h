#pragma once
// The secure store over the Secret Service (QtKeychain). Reads come from an in-memory copy;
// writes and removes change the copy at once and go on to the keychain in order, on the
// keychain's own thread (see keychain_thread.h), so no call ever runs an event loop on the
// main thread and no tap can be handled inside one.
//
// Entries are scoped to the data directory: their service name carries a stable id of its
// canonical path, so two data directories never share or clear each other's secrets.
//
// When the keychain does not answer (no Secret Service on the session bus, say) the store
// keeps the secrets in memory for this process only and logs one warning: a secret is never
// written to a file.

#include <QString>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/qt/keychain_thread.h"
#include "platform/stores.h"

namespace platform::qt {

class KeychainSecureStore : public SecureStore {
  public:
    // `serviceName` is the brand's; made on the main thread.
    KeychainSecureStore(const std::string& serviceName, const std::filesystem::path& dataDirectory);
    // Finishes the writes still on their way (see KeychainThread::kFinishBound).
    ~KeychainSecureStore() override;

    std::optional<std::string> read(const std::string& key) const override;
    void write(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

    // True once the keychain failed and the secrets live in memory.
    bool usesMemory() const { return *inMemory_; }

    // The keychain's service name for the entries of `dataDirectory`.
    static QString entryService(const std::string& serviceName,
                                const std::filesystem::path& dataDirectory);

    // How long the first read of a key waits for the keychain.
    static constexpr std::chrono::seconds kFirstReadBound{30};

  private:
    // The keychain's answer for a key not read yet; absent when it has none or fails.
    std::optional<std::string> load(const std::string& key) const;
    void writeThrough(KeychainRequest request);

    const QString service_;
    // What the store holds: an absent value is a key known to have no entry.
    mutable std::map<std::string, std::optional<std::string>> copy_;
    // Shared with the failure reports on their way to the main thread, which drop it once
    // the store is gone.
    std::shared_ptr<bool> inMemory_ = std::make_shared<bool>(false);
};

}  // namespace platform::qt
