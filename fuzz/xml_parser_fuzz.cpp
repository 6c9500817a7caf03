// Input: the main element name, a line break, then the answer text. Without a line break
// the whole input is the text, read for "device".

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "service/xml_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string_view mainElement = "device";
    std::string_view text = input;
    if (const std::size_t newline = input.find('\n'); newline != std::string_view::npos) {
        mainElement = input.substr(0, newline);
        text = input.substr(newline + 1);
    }

    XMLParser reader;
    const XMLResult result = reader.parseXML(text, mainElement);

    // Element names are never empty and an empty child never makes an entry.
    for (const XMLRecord& record : result.values) {
        for (const auto& [name, value] : record) {
            if (name.empty() || value.empty()) {
                std::abort();
            }
        }
    }
    if (result.values != reader.resultData().values) {
        std::abort();
    }
    return 0;
}
