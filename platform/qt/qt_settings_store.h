#pragma once
// The settings store over QSettings: one INI file, e.g. <data directory>/settings.ini.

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
};

}  // namespace platform::qt
