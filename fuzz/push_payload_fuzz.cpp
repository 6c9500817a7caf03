// Input: what a push gateway might send, read both ways the client reads its answers: as a
// notification payload and as a registration answer (token and poll secret). Neither may
// crash; a message is only ever a text the payload held, and a registration is taken only
// when the answer is exactly its two lines of hexadecimal digits.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/push_gateway_client.h"
#include "platform/push_payload.h"

namespace {

void checkPayload(std::string_view input) {
    const auto payload = platform::PushValue::parse(input);
    if (!payload)
        return;
    if (const auto message = platform::alertMessage(*payload)) {
        // A JSON text holds at least as many bytes as it decodes to.
        if (message->size() > input.size())
            std::abort();
    }
}

bool isHexRun(const std::string& text) {
    return !text.empty() && text.size() <= 256 &&
           std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isxdigit(c) != 0; });
}

void checkRegistration(std::string_view input) {
    const auto registration = platform::parsePushRegistration(input);
    if (!registration)
        return;
    // Both are safe to put in a URL and a header, and together they are the whole answer.
    if (!isHexRun(registration->token) || !isHexRun(registration->pollSecret))
        std::abort();
    const std::string lines = registration->token + "\n" + registration->pollSecret;
    if (input != lines && input != lines + "\n")
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    checkPayload(input);
    checkRegistration(input);
    return 0;
}
