/*
 * Expands printf-like templates against a list of variant arguments. formatArgs walks the template
 * and copies plain text. For each conversion it collects flags, width and precision into a spec,
 * skips any length modifier, and passes the spec with the next argument to append, which renders
 * it.
 */
#include "platform/format.h"

#include <cstdio>

namespace platform {
namespace {

void append(std::string& out, const std::string& spec, char conversion, const FormatArg& arg) {
    // '@' and 's' print any argument and ignore the spec: text as it is, integers in decimal,
    // doubles through std::to_string.
    if (conversion == '@' || conversion == 's') {
        if (const auto* text = std::get_if<std::string_view>(&arg))
            out += *text;
        else if (const auto* i = std::get_if<std::int64_t>(&arg))
            out += std::to_string(*i);
        else if (const auto* u = std::get_if<std::uint64_t>(&arg))
            out += std::to_string(*u);
        else
            out += std::to_string(std::get<double>(arg));
        return;
    }
    char buffer[128];
    // The argument is converted to the conversion's type, so %d given 2.7 prints 2 and %f given 3
    // prints 3.000000.
    const bool floating = conversion == 'f' || conversion == 'g' || conversion == 'e';
    if (floating) {
        double value = 0;
        if (const auto* d = std::get_if<double>(&arg))
            value = *d;
        if (const auto* i = std::get_if<std::int64_t>(&arg))
            value = static_cast<double>(*i);
        if (const auto* u = std::get_if<std::uint64_t>(&arg))
            value = static_cast<double>(*u);
        std::snprintf(buffer, sizeof buffer, (spec + conversion).c_str(), value);
        out += buffer;
        return;
    }
    long long value = 0;
    if (const auto* i = std::get_if<std::int64_t>(&arg))
        value = *i;
    if (const auto* u = std::get_if<std::uint64_t>(&arg))
        value = static_cast<long long>(*u);
    if (const auto* d = std::get_if<double>(&arg))
        value = static_cast<long long>(*d);
    // 'i' becomes 'd', and "ll" matches the long long value, so "%5i" renders through "%5lld".
    const char c = conversion == 'i' ? 'd' : conversion;
    std::snprintf(buffer, sizeof buffer, (spec + "ll" + c).c_str(), value);
    out += buffer;
}

}  // namespace

std::string formatArgs(std::string_view tmpl, std::span<const FormatArg> args) {
    std::string out;
    std::size_t texts = 0;
    for (const FormatArg& arg : args)
        if (const auto* text = std::get_if<std::string_view>(&arg))
            texts += text->size();
    out.reserve(tmpl.size() + texts);
    std::size_t next = 0;
    for (std::size_t i = 0; i < tmpl.size(); ++i) {
        if (tmpl[i] != '%') {
            out += tmpl[i];
            continue;
        }
        // "%%" prints one percent sign.
        if (i + 1 < tmpl.size() && tmpl[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // flags, width and precision are kept; length modifiers are dropped (arguments are 64-bit)
        std::string spec = "%";
        std::size_t j = i + 1;
        while (j < tmpl.size() &&
               std::string_view("-+ #0123456789.").find(tmpl[j]) != std::string_view::npos)
            spec += tmpl[j++];
        while (j < tmpl.size() &&
               std::string_view("hlqzjt").find(tmpl[j]) != std::string_view::npos)
            ++j;
        // An unknown conversion is copied as it stands and takes no argument, so "%5k" stays
        // "%5k". A spec cut off by the template's end is copied the same way.
        if (j >= tmpl.size() ||
            std::string_view("@sdiuxXfge").find(tmpl[j]) == std::string_view::npos) {
            out += tmpl.substr(i, j - i);
            i = j - 1;
            continue;
        }
        // Conversions beyond the last argument print nothing, and extra arguments are ignored.
        if (next < args.size())
            append(out, spec, tmpl[j], args[next++]);
        i = j;
    }
    return out;
}

}  // namespace platform
