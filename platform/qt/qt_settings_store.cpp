#include "platform/qt/qt_settings_store.h"

namespace platform::qt {
namespace {

QString keyOf(const std::string& key) {
    return QString::fromStdString(key);
}

}  // namespace

QtSettingsStore::QtSettingsStore(const std::filesystem::path& file)
    : settings_(QString::fromStdString(file.string()), QSettings::IniFormat) {}

bool QtSettingsStore::boolForKey(const std::string& key) const {
    return settings_.value(keyOf(key), false).toBool();
}

std::optional<std::string> QtSettingsStore::stringForKey(const std::string& key) const {
    const QVariant value = settings_.value(keyOf(key));
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

void QtSettingsStore::setBool(const std::string& key, bool value) {
    settings_.setValue(keyOf(key), value);
}

void QtSettingsStore::setString(const std::string& key, const std::string& value) {
    settings_.setValue(keyOf(key), QString::fromStdString(value));
}

void QtSettingsStore::removeObject(const std::string& key) {
    settings_.remove(keyOf(key));
}

void QtSettingsStore::synchronize() {
    settings_.sync();
}

}  // namespace platform::qt
