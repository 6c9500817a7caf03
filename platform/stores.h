#pragma once
// The per-application settings store and the secure credential store.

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

// Holds secrets (the password); never backed by a plain file.
class SecureStore {
  public:
    virtual ~SecureStore() = default;
    virtual std::optional<std::string> read(const std::string& key) const = 0;
    virtual void write(const std::string& key, const std::string& value) = 0;
    virtual void remove(const std::string& key) = 0;
};

}  // namespace platform
