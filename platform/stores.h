#pragma once
// The per-application settings store and the secure credential store.

#include <functional>
#include <optional>
#include <string>

namespace platform {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual bool boolForKey(const std::string& key) const = 0;  // absent reads as false
    virtual std::optional<std::string> stringForKey(const std::string& key) const = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void removeObject(const std::string& key) = 0;
    // Writes pending changes through, so they survive an immediate end of the process.
    virtual void synchronize() = 0;
};

// Holds secrets (the password); never backed by a plain file. Main thread only.
//
// A read may take long (a keychain answers over IPC, perhaps after its unlock prompt), so it
// answers later: `done` runs on the main thread from the run loop, never inside the call,
// with the value (absent when the store has none or cannot say), counting every write and
// remove made before the answer. Writes and removes take effect at once for later reads.
class SecureStore {
  public:
    using ReadDone = std::function<void(std::optional<std::string> value)>;

    virtual ~SecureStore() = default;
    virtual void readAsync(const std::string& key, ReadDone done) = 0;
    virtual void write(const std::string& key, const std::string& value) = 0;
    virtual void remove(const std::string& key) = 0;
};

}  // namespace platform
