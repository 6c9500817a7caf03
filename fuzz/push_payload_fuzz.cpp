// Input: a notification payload as a push gateway might send it. Parsing and reading its
// message must never crash, and a message is only ever a text the payload held.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/push_payload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto payload = platform::PushValue::parse(input);
    if (!payload)
        return 0;
    if (const auto message = platform::alertMessage(*payload)) {
        // A JSON text holds at least as many bytes as it decodes to.
        if (message->size() > size)
            std::abort();
    }
    return 0;
}
