#include "devices/i_device_adress_annotation.h"

#include <optional>

#include "platform/format.h"

namespace {

// An empty text prints as "(null)", as an absent one does.
std::optional<std::string> shown(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    return text;
}

}  // namespace

std::string iDeviceAdressAnnotation::subtitle() const {
    return platform::format("Serial: %@\t%@", shown(mSubTitle), shown(mlastSeen));
}
