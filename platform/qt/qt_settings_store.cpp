/*
 * Keeps the settings in one INI file through QSettings, and asserts that every access is on the
 * main thread. Keys pass through unchanged as QStrings. A failed write shows only at synchronize,
 * which logs it once for each store.
 */
#include "platform/qt/qt_settings_store.h"

#include "platform/log.h"
#include "platform/main_thread.h"

namespace platform::qt {
namespace {

QString keyOf(const std::string& key) {
    return QString::fromStdString(key);
}

}  // namespace

QtSettingsStore::QtSettingsStore(const std::filesystem::path& file)
    : settings_(QString::fromStdString(file.string()), QSettings::IniFormat) {}

bool QtSettingsStore::boolForKey(const std::string& key) const {
    PLATFORM_ASSERT_MAIN_THREAD();
    // An absent key reads as false, and so does a stored value that does not convert to bool.
    return settings_.value(keyOf(key), false).toBool();
}

std::optional<std::string> QtSettingsStore::stringForKey(const std::string& key) const {
    PLATFORM_ASSERT_MAIN_THREAD();
    const QVariant value = settings_.value(keyOf(key));
    // An absent key gives nullopt; any stored value is returned in its string form.
    if (!value.isValid())
        return std::nullopt;
    return value.toString().toStdString();
}

void QtSettingsStore::setBool(const std::string& key, bool value) {
    PLATFORM_ASSERT_MAIN_THREAD();
    settings_.setValue(keyOf(key), value);
}

void QtSettingsStore::setString(const std::string& key, const std::string& value) {
    PLATFORM_ASSERT_MAIN_THREAD();
    settings_.setValue(keyOf(key), QString::fromStdString(value));
}

void QtSettingsStore::removeObject(const std::string& key) {
    PLATFORM_ASSERT_MAIN_THREAD();
    settings_.remove(keyOf(key));
}

void QtSettingsStore::synchronize() {
    PLATFORM_ASSERT_MAIN_THREAD();
    // sync writes pending changes and rereads the file; status then tells whether the write
    // failed.
    settings_.sync();
    // Every later save fails alike: once is enough.
    if (settings_.status() == QSettings::AccessError && !writeFailureReported_) {
        writeFailureReported_ = true;
        logf("Warning: the settings cannot be written to %@; they last for this session only",
             settings_.fileName().toStdString());
    }
}

}  // namespace platform::qt
