// Input: one byte choosing the reader (0 devices, 1 alerts, 2 clips, modulo 3), then an answer body
// as it comes off the wire. The body goes the way the screens take it: decoded as an answer, parsed
// by a reader about to go away, and its records read into devices (list, map, choice), alerts or
// clip rows.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "alerts/alert.h"
#include "devices/answer_position.h"
#include "devices/device.h"
#include "service/answer_text.h"
#include "service/xml_parser.h"
#include "video/videos_data.h"

namespace {

// Element names are never empty and an empty child never makes an entry.
void checkRecords(const XMLResult& result) {
    for (const XMLRecord& record : result.values)
        for (const auto& [name, value] : record)
            if (name.empty() || value.empty())
                std::abort();
}

void readDevices(const XMLResult& result) {
    for (const XMLRecord& record : result.values) {
        Device listed;
        listed.readForList(record);
        Device located;
        located.readForMap(record);
        // A position is a place on the globe or none, never a value no map can take.
        for (const Device* device : {&listed, &located})
            if (!isOnEarth(device->position()))
                std::abort();
    }
    if (devicesWithBaseFields(result).size() != result.values.size())
        std::abort();
}

void readAlerts(const XMLResult& result) {
    for (const XMLRecord& record : result.values)
        if (!isOnEarth(Alert::fromRecord(record).position()))
            std::abort();
}

void readClips(const XMLResult& result) {
    if (video::plainRows(result).size() > result.values.size())
        std::abort();
    (void)video::muxRows(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t reader = data[0] % 3;
    const std::string text =
        service::decodeAnswer({reinterpret_cast<const char*>(data + 1), size - 1});
    switch (reader) {
        case 0: {
            const XMLResult result = XMLParser().parseXML(text, "device");
            checkRecords(result);
            readDevices(result);
            break;
        }
        case 1: {
            const XMLResult result = XMLParser().parseXML(text, "alert");
            checkRecords(result);
            readAlerts(result);
            break;
        }
        default: {
            const XMLResult result = XMLParser().parseXML(text, "video");
            checkRecords(result);
            readClips(result);
            break;
        }
    }
    return 0;
}
