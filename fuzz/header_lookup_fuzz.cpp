// Input: a key and a frame header. The first byte gives the key's length (0 to 7), the
// key follows, the rest is the header. The lookup must not read outside either, must not
// care about the key's letter case, and finds nothing in a header that lacks the key.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "streaming/frame_protocol.h"

namespace {

std::string withCase(std::string_view text, int (*change)(int)) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x80)
            c = static_cast<char>(change(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 8, size - 1);
    // Copies of their own, so that a read past either end shows.
    const std::string key(reinterpret_cast<const char*>(data + 1), keyLength);
    const std::string header(reinterpret_cast<const char*>(data + 1 + keyLength),
                             size - 1 - keyLength);

    const std::int32_t value = streaming::getURLParam(header, key);
    if (streaming::getURLParam(header, withCase(key, ::toupper)) != value ||
        streaming::getURLParam(header, withCase(key, ::tolower)) != value)
        std::abort();
    const std::string lowerHeader = withCase(header, ::tolower);
    if (value != 0 && (lowerHeader.find(withCase(key, ::tolower)) == std::string::npos ||
                       header.find('&') == std::string::npos))
        std::abort();
    return 0;
}
