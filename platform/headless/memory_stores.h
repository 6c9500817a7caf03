#pragma once
// In-memory settings and secure stores. They outlive a simulated relaunch, and show
// what was written and what was flushed, so tests can tell "set" from "saved".

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/run_loop.h"
#include "platform/stores.h"

namespace platform::headless {

class MemorySettingsStore : public SettingsStore {
  public:
    using Value = std::variant<bool, std::string>;
    using Values = std::map<std::string, Value>;

    bool boolForKey(const std::string& key) const override;
    std::optional<std::string> stringForKey(const std::string& key) const override;
    void setBool(const std::string& key, bool value) override;
    void setString(const std::string& key, const std::string& value) override;
    void removeObject(const std::string& key) override;
    void synchronize() override;

    std::vector<std::string> keys() const;
    const Values& values() const { return values_; }
    // The values as the last synchronize left them.
    const Values& flushed() const { return flushed_; }
    bool isSynchronized() const { return values_ == flushed_; }
    int synchronizeCount() const { return synchronizeCount_; }

  private:
    Values values_;
    Values flushed_;
    int synchronizeCount_ = 0;
};

// Answers a read on the run loop: at the next turn, or `readDelay` virtual seconds later
// (a slow keychain), with what it holds then.
class MemorySecureStore : public SecureStore {
  public:
    explicit MemorySecureStore(RunLoop& runLoop) : runLoop_(runLoop) {}

    void readAsync(const std::string& key, ReadDone done) override;
    void write(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

    // What it holds now, for tests.
    std::optional<std::string> read(const std::string& key) const;
    const std::map<std::string, std::string>& values() const { return values_; }
    // How long the reads asked from now on take to answer, in virtual seconds.
    void setReadDelay(double seconds) { readDelay_ = seconds; }
    // Reads asked and not answered yet.
    int pendingReads() const { return pendingReads_; }

  private:
    RunLoop& runLoop_;
    std::map<std::string, std::string> values_;
    double readDelay_ = 0;
    int pendingReads_ = 0;
};

}  // namespace platform::headless
