/*
 * Gives this installation a random identifier kept in the settings store, and builds the phone or
 * tablet device description around it.
 */
#include "platform/device.h"

#include <cstdio>
#include <random>

#include "platform/stores.h"

namespace platform {
namespace {

constexpr const char* kIdentifierKey = "platform.identifierForVendor";

std::string makeIdentifier() {
    std::random_device entropy;
    // Seeds the 64-bit generator from two 32-bit draws of random_device.
    std::mt19937_64 generator((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
    std::uniform_int_distribution<int> nibble(0, 15);
    std::string text;
    // Makes 32 hexadecimal digits with a dash before digits 8, 12, 16 and 20, which gives 36
    // characters in 8-4-4-4-12 groups.
    for (int i = 0; i < 32; ++i) {
        if (i == 8 || i == 12 || i == 16 || i == 20)
            text += '-';
        text += "0123456789ABCDEF"[nibble(generator)];
    }
    return text;
}

}  // namespace

std::string installationIdentifier(SettingsStore& store) {
    // A stored value of any length other than 36 is replaced by a new identifier.
    if (auto stored = store.stringForKey(kIdentifierKey); stored && stored->size() == 36)
        return *stored;
    std::string identifier = makeIdentifier();
    store.setString(kIdentifierKey, identifier);
    store.synchronize();
    return identifier;
}

DeviceInfo makeDeviceInfo(bool tablet, SettingsStore& store) {
    DeviceInfo device;
    // A phone keeps the DeviceInfo defaults.
    if (tablet) {
        device.userInterfaceIdiom = UserInterfaceIdiom::Pad;
        device.screenWidth = 768;
        device.screenHeight = 1024;
    }
    device.identifierForVendor = installationIdentifier(store);
    return device;
}

}  // namespace platform
