#pragma once
// The secure store over the Secret Service (QtKeychain), one entry per key under the
// brand's service name. When the keychain does not answer (no Secret Service on the
// session bus, say) the store keeps the secrets in memory for this process only and logs
// one warning: a secret is never written to a file.

#include <map>
#include <string>

#include "platform/stores.h"

namespace platform::qt {

class KeychainSecureStore : public SecureStore {
  public:
    explicit KeychainSecureStore(std::string serviceName);

    std::optional<std::string> read(const std::string& key) const override;
    void write(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

    // True once the keychain failed and the secrets live in memory.
    bool usesMemory() const { return inMemory_; }

  private:
    // Switches to memory after a keychain error other than a missing entry.
    void fallBackToMemory(const std::string& reason) const;

    std::string serviceName_;
    mutable bool inMemory_ = false;
    mutable std::map<std::string, std::string> memory_;
};

}  // namespace platform::qt
