/*
 * Builds the web service's XML answers as strings, through a small chaining writer that appends
 * tags and escaped text with no whitespace between them. Each list answer starts with a success
 * status, then one element per device, alert or clip. Optional fields are written only when
 * present, and times go through utcText.
 */
#include "tools/demo-service/answers.h"

#include <cstdio>

#include "tools/demo-service/time_text.h"

namespace demo {
namespace {

// Escapes the four characters that would break element text or a quoted attribute; apostrophes and
// all other bytes pass through unchanged.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string degrees(double value) {
    char text[32];
    // Fixed six decimals, so 51.5 becomes "51.500000" and never exponent form.
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// Writes elements back to back, never a character between two tags.
class Xml {
  public:
    Xml& open(std::string_view name) {
        text_ += "<" + std::string(name) + ">";
        return *this;
    }
    Xml& close(std::string_view name) {
        text_ += "</" + std::string(name) + ">";
        return *this;
    }
    Xml& leaf(std::string_view name, std::string_view value) {
        open(name);
        text_ += escaped(value);
        return close(name);
    }
    // Moves the text out, leaving the writer's text unspecified, so this is meant as the last
    // call.
    std::string done() { return std::move(text_); }

  private:
    std::string text_;
};

Xml successStart() {
    Xml xml;
    // <response> is left open; each caller closes it after its list.
    xml.open("response").leaf("status", "success");
    return xml;
}

void writePosition(Xml& xml, const std::optional<LatLng>& position) {
    // Without a position both lat and lng are left out, never written empty.
    if (position)
        xml.leaf("lat", degrees(position->lat)).leaf("lng", degrees(position->lng));
}

}  // namespace

std::string statusAnswer(std::string_view status, std::string_view message) {
    Xml xml;
    xml.open("response").leaf("status", status);
    // An empty message leaves out the element altogether, so an empty message cannot be sent.
    if (!message.empty())
        xml.leaf("message", message);
    return xml.close("response").done();
}

std::string devicesAnswer(const std::vector<DeviceState>& devices) {
    Xml xml = successStart();
    xml.open("devices");
    for (const auto& state : devices) {
        // Dereferenced without a check, so every state must point at a device.
        const DeviceSeed& device = *state.device;
        xml.open("device").leaf("id", device.id).leaf("serial", device.serial);
        xml.leaf("title", device.title).leaf("mac", device.mac);
        writePosition(xml, state.position);
        if (state.age)
            xml.leaf("age", std::to_string(*state.age));
        if (state.gpsAge)
            xml.leaf("gps_age", std::to_string(*state.gpsAge));
        if (state.seenAt)
            xml.leaf("update_timestamp", utcText(*state.seenAt));
        xml.close("device");
    }
    return xml.close("devices").close("response").done();
}

// The age is now minus the alert's time, truncated toward zero: now 1000.9 and at 910 give "90".
std::string alertsAnswer(const std::vector<AlertRecord>& alerts, double now) {
    Xml xml = successStart();
    xml.open("alerts");
    for (const auto& alert : alerts) {
        // `id` names the unit: the app's alert map shows it on the pin.
        xml.open("alert")
            .leaf("id", alert.device->id)
            .leaf("alert_types_id", alert.type->id)
            .leaf("alert_types_title", alert.type->title)
            .leaf("device_serial", alert.device->serial)
            .leaf("device_title", alert.device->title)
            .leaf("type", alert.device->type)
            .leaf("level", alert.level)
            .leaf("age", std::to_string(static_cast<long long>(now - alert.at)))
            .leaf("update_timestamp", utcText(alert.at));
        // The position follows the fixed fields, and only when the alert has one.
        writePosition(xml, alert.where);
        xml.close("alert");
    }
    return xml.close("alerts").close("response").done();
}

std::string videosAnswer(const std::vector<Clip>& clips, std::string_view folderUrl) {
    Xml xml = successStart();
    // The count sits in its own closed <files> element ahead of the list, not inside <videos>.
    xml.open("files").leaf("count", std::to_string(clips.size())).close("files");
    xml.open("videos");
    for (const auto& clip : clips) {
        // The clip's name keeps only the first 16 characters of utcText's result.
        std::string when = utcText(static_cast<double>(clip.timestamp)).substr(0, 16);
        // The URL is folderUrl followed directly by clipFileName, so folderUrl must already end
        // with its separator.
        xml.open("video")
            .leaf("name", clip.deviceTitle + " cam " + std::to_string(clip.cam) + " " + when)
            .leaf("url", std::string(folderUrl) + clipFileName(clip))
            .leaf("cam", std::to_string(clip.cam))
            .leaf("timestamp", std::to_string(clip.timestamp))
            .close("video");
    }
    return xml.close("videos").close("response").done();
}

}  // namespace demo
