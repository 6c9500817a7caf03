/*
 * Maps fault modes to and from their command-line names through one table. The table's order is
 * the order allFaults returns. A fault missing from the table cannot be chosen by name and is
 * reported as "none".
 */
#include "tools/demo-service/faults.h"

#include <array>
#include <utility>

namespace demo {
namespace {

// The array size must equal the number of entries; today all 32 enum values, None included, are
// listed once each.
constexpr std::array<std::pair<Fault, std::string_view>, 32> kNames{{
    {Fault::None, "none"},
    {Fault::HttpError, "http-error"},
    {Fault::HttpNoStatus, "http-no-status"},
    {Fault::HttpNotUtf8, "http-not-utf8"},
    {Fault::HttpSlow, "http-slow"},
    {Fault::HttpReset, "http-reset"},
    {Fault::Clip500, "clip-500"},
    {Fault::ClipCut, "clip-cut"},
    {Fault::ClipSilent, "clip-silent"},
    {Fault::ClipChanges, "clip-changes"},
    {Fault::Clip500Once, "clip-500-once"},
    {Fault::ClipSlow, "clip-slow"},
    {Fault::StreamRefused, "stream-refused"},
    {Fault::StreamBadMagic, "stream-bad-magic"},
    {Fault::StreamLength199, "stream-length-199"},
    {Fault::StreamLength300000, "stream-length-300000"},
    {Fault::StreamLengthPastPayload, "stream-length-past-payload"},
    {Fault::StreamNegativeLength, "stream-negative-length"},
    {Fault::StreamBadHeader, "stream-bad-header"},
    {Fault::StreamZeroLengths, "stream-zero-lengths"},
    {Fault::StreamCutFrame, "stream-cut-frame"},
    {Fault::StreamByteAtATime, "stream-byte-at-a-time"},
    {Fault::StreamResetMidFrame, "stream-reset-mid-frame"},
    {Fault::StreamSilent, "stream-silent"},
    {Fault::StreamCloseEarly, "stream-close-early"},
    {Fault::StreamHttp, "stream-http"},
    {Fault::StreamStall, "stream-stall"},
    {Fault::StreamNoHuffmanTables, "stream-no-huffman-tables"},
    {Fault::StreamDropOnce, "stream-drop-once"},
    {Fault::LocationWild, "location-wild"},
    {Fault::DirectionsFail, "directions-fail"},
    {Fault::PushFlood, "push-flood"},
}};

}  // namespace

// Linear, exact and case-sensitive match against the table; an unknown name gives nothing rather
// than None.
std::optional<Fault> faultByName(std::string_view name) {
    for (const auto& [fault, text] : kNames)
        if (text == name)
            return fault;
    return std::nullopt;
}

// A value absent from the table falls back to "none", the same text as Fault::None.
std::string_view faultName(Fault fault) {
    for (const auto& [f, text] : kNames)
        if (f == fault)
            return text;
    return "none";
}

// Every listed fault except None, in table order: 31 entries with the current table.
std::vector<Fault> allFaults() {
    std::vector<Fault> faults;
    for (const auto& [fault, text] : kNames)
        if (fault != Fault::None)
            faults.push_back(fault);
    return faults;
}

}  // namespace demo
