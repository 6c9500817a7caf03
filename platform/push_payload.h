#pragma once
// A notification payload as the push service hands it over: JSON parsed into texts and
// dictionaries, every other kind of value kept only as "something else". It comes from the
// network, so parsing never throws and nesting beyond a few levels is not kept.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class PushValue {
  public:
    enum class Kind { Text, Dictionary, Other };

    // Nothing when `json` is not a JSON document.
    static std::optional<PushValue> parse(std::string_view json);

    Kind kind() const { return kind_; }
    // The text; null unless this is a text.
    const std::string* asText() const;
    // The value under `key`; null unless this is a dictionary that holds it.
    const PushValue* find(std::string_view key) const;

  private:
    friend struct PushValueBuilder;
    struct Entry;
    explicit PushValue(Kind kind);

    Kind kind_;
    std::string text_;
    std::vector<Entry> entries_;
};

struct PushValue::Entry {
    std::string key;
    PushValue value;
};

// Defined once Entry is complete: the entries' vector needs it.
inline PushValue::PushValue(Kind kind) : kind_(kind) {}

// The message a payload carries: "aps" → "alert" as a text, or "alert" → "body" when the
// alert is a dictionary. Nothing for any other shape.
std::optional<std::string> alertMessage(const PushValue& payload);

}  // namespace platform
