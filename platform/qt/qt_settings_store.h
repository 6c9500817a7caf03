#pragma once
// The settings store over QSettings: one INI file, e.g. <data directory>/settings.ini.
// A file that cannot be written is reported in the log once; the values then last for the
// session.

#include <QSettings>
#include <filesystem>

#include "platform/stores.h"

namespace platform::qt {

class QtSettingsStore : public SettingsStore {
  public:
    explicit QtSettingsStore(const std::filesystem::path& file);

    bool boolForKey(const std::string& key) const override;
    std::optional<std::string> stringForKey(const std::string& key) const override;
    void setBool(const std::string& key, bool value) override;
    void setString(const std::string& key, const std::string& value) override;
    void removeObject(const std::string& key) override;
    void synchronize() override;

  private:
    mutable QSettings settings_;
    bool writeFailureReported_ = false;
};

}  // namespace platform::qt
