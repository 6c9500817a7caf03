#include "platform/push_payload.h"

#include <nlohmann/json.hpp>

namespace platform {
namespace {

// The payload's readers look two levels deep; deeper values need not be kept, and a
// bounded depth keeps the conversion's recursion small whatever the input.
constexpr int kMaxDepth = 8;

}  // namespace

struct PushValueBuilder {
    static PushValue convert(const nlohmann::json& json, int depth) {
        if (json.is_string()) {
            PushValue text(PushValue::Kind::Text);
            text.text_ = json.get<std::string>();
            return text;
        }
        if (!json.is_object() || depth == kMaxDepth)
            return PushValue(PushValue::Kind::Other);
        // JSON objects as parsed hold each key once.
        PushValue dictionary(PushValue::Kind::Dictionary);
        dictionary.entries_.reserve(json.size());
        for (const auto& item : json.items())
            dictionary.entries_.push_back({item.key(), convert(item.value(), depth + 1)});
        return dictionary;
    }
};

std::optional<PushValue> PushValue::parse(std::string_view json) {
    const auto parsed = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded())
        return std::nullopt;
    return PushValueBuilder::convert(parsed, 0);
}

const std::string* PushValue::asText() const {
    return kind_ == Kind::Text ? &text_ : nullptr;
}

const PushValue* PushValue::find(std::string_view key) const {
    for (const auto& entry : entries_)
        if (entry.key == key)
            return &entry.value;
    return nullptr;
}

std::optional<std::string> alertMessage(const PushValue& payload) {
    const PushValue* aps = payload.find("aps");
    const PushValue* alert = aps ? aps->find("alert") : nullptr;
    if (alert == nullptr)
        return std::nullopt;
    if (const std::string* text = alert->asText())
        return *text;
    const PushValue* body = alert->find("body");
    if (const std::string* text = body ? body->asText() : nullptr)
        return *text;
    return std::nullopt;
}

}  // namespace platform
