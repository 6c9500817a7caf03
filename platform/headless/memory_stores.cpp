/*
 * Backs the settings and secure stores with std::map. Settings hold bools or strings and read back
 * across the two types. synchronize snapshots the values and counts its calls. Secure reads answer
 * through a run-loop task after the read delay, and a counter tracks reads not yet answered.
 */
#include "platform/headless/memory_stores.h"

#include <memory>

#include "platform/main_thread.h"

namespace platform::headless {

bool MemorySettingsStore::boolForKey(const std::string& key) const {
    PLATFORM_ASSERT_MAIN_THREAD();
    auto it = values_.find(key);
    // A missing key reads as false.
    if (it == values_.end())
        return false;
    if (const bool* flag = std::get_if<bool>(&it->second))
        return *flag;
    // A stored text reads as true when it starts like "YES", "true" or a non-zero digit.
    const std::string& text = std::get<std::string>(it->second);
    // Leading spaces and tabs are skipped, and blank text is false. So " yes" and "7" read true,
    // while "0" and "no" read false.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const char c = text[first];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::optional<std::string> MemorySettingsStore::stringForKey(const std::string& key) const {
    PLATFORM_ASSERT_MAIN_THREAD();
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    if (const bool* flag = std::get_if<bool>(&it->second))
        return *flag ? "1" : "0";
    return std::get<std::string>(it->second);
}

void MemorySettingsStore::setBool(const std::string& key, bool value) {
    PLATFORM_ASSERT_MAIN_THREAD();
    values_[key] = value;
}

void MemorySettingsStore::setString(const std::string& key, const std::string& value) {
    PLATFORM_ASSERT_MAIN_THREAD();
    values_[key] = value;
}

void MemorySettingsStore::removeObject(const std::string& key) {
    PLATFORM_ASSERT_MAIN_THREAD();
    values_.erase(key);
}

void MemorySettingsStore::synchronize() {
    PLATFORM_ASSERT_MAIN_THREAD();
    // A full copy, so flushed_ keeps exactly what values_ held at this call.
    flushed_ = values_;
    ++synchronizeCount_;
}

std::vector<std::string> MemorySettingsStore::keys() const {
    // Keys come in the map's sorted order.
    std::vector<std::string> out;
    for (const auto& [key, value] : values_)
        out.push_back(key);
    return out;
}

void MemorySecureStore::readAsync(const std::string& key, ReadDone done) {
    PLATFORM_ASSERT_MAIN_THREAD();
    // Counted until the answer runs or is dropped (a relaunch drops what is scheduled; the
    // store outlives it).
    ++pendingReads_;
    // The deleter runs when the last copy of pending goes. That happens either just before the
    // answer or when the scheduled task is discarded, so the count drops in both cases.
    std::shared_ptr<void> pending(nullptr, [this](void*) { --pendingReads_; });
    runLoop_.schedule(readDelay_, [this, key, done = std::move(done), pending]() mutable {
        pending.reset();
        // The store is read when the answer runs, so a write made after the request is seen.
        done(read(key));
    });
}

std::optional<std::string> MemorySecureStore::read(const std::string& key) const {
    PLATFORM_ASSERT_MAIN_THREAD();
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

void MemorySecureStore::write(const std::string& key, const std::string& value) {
    PLATFORM_ASSERT_MAIN_THREAD();
    values_[key] = value;
}

void MemorySecureStore::remove(const std::string& key) {
    PLATFORM_ASSERT_MAIN_THREAD();
    values_.erase(key);
}

}  // namespace platform::headless
