/*
 * Copies a URL, replacing the value of each password query key that follows "?" or "&" with a
 * fixed mask. Example: "a?x=1&password=abc&y=2" gives "a?x=1&password=*****&y=2"; an empty value
 * is left as is.
 */
#include "platform/url_masking.h"

namespace platform {

std::string maskPassword(std::string_view url) {
    static constexpr std::string_view kKey = "password=";
    static constexpr std::string_view kMask = "*****";
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t found = url.find(kKey, pos);
        // Only a whole query key counts: right after "?" or "&".
        while (found != std::string_view::npos && found > 0 && url[found - 1] != '?' &&
               url[found - 1] != '&')
            found = url.find(kKey, found + 1);
        if (found == std::string_view::npos)
            break;
        const std::size_t valueStart = found + kKey.size();
        std::size_t valueEnd = url.find('&', valueStart);
        if (valueEnd == std::string_view::npos)
            valueEnd = url.size();
        // Copies everything from pos up to the start of the value, the key included.
        out.append(url.substr(pos, valueStart - pos));
        if (valueEnd > valueStart)
            out.append(kMask);
        // Resumes at the value's ending "&", or at the end.
        pos = valueEnd;
    }
    out.append(url.substr(pos));
    return out;
}

}  // namespace platform
