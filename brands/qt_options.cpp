#include "brands/qt_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

using Apply = std::function<std::optional<std::string>(QtBrandOptions&, const std::string&)>;

struct Option {
    std::string name;
    std::string argument;  // empty for a flag
    std::string help;
    std::function<std::string(const QtBrandOptions&)> shownDefault;  // empty: none shown
    Apply apply;  // returns why the value is wrong
};

// An option whose value must not be empty; `select` names the field it sets.
template <class Select>
Apply nonEmpty(Select select, const char* what) {
    return [select, what](QtBrandOptions& options,
                          const std::string& value) -> std::optional<std::string> {
        if (value.empty())
            return std::string("needs ") + what;
        select(options) = value;
        return std::nullopt;
    };
}

template <class Select>
Apply port(Select select) {
    return
        [select](QtBrandOptions& options, const std::string& value) -> std::optional<std::string> {
            int number = 0;
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
            if (error != std::errc() || end != value.data() + value.size() || number < 1 ||
                number > 65535)
                return "needs a port number from 1 to 65535";
            select(options) = number;
            return std::nullopt;
        };
}

template <class Select>
Apply flag(Select select) {
    return [select](QtBrandOptions& options, const std::string&) -> std::optional<std::string> {
        select(options) = true;
        return std::nullopt;
    };
}

const std::vector<Option>& optionTable() {
    static const std::vector<Option> table = {
        {"service-url", "URL", "the web service's base URL",
         [](const QtBrandOptions& o) { return o.brand.serviceBaseURL; },
         nonEmpty(
             [](QtBrandOptions & o) -> auto& { return o.brand.serviceBaseURL; }, "a URL")},
        {"stream-host", "HOST", "the stream server",
         [](const QtBrandOptions& o) { return o.brand.streamHost; },
         nonEmpty(
             [](QtBrandOptions & o) -> auto& { return o.brand.streamHost; }, "a host")},
        {"stream-port", "N", "the stream server's frame stream port",
         [](const QtBrandOptions& o) { return std::to_string(o.brand.streamPort); },
         port([](QtBrandOptions & o) -> auto& { return o.brand.streamPort; })},
        {"snapshot-port", "N", "the stream server's snapshot port",
         [](const QtBrandOptions& o) { return std::to_string(o.brand.snapshotPort); },
         port([](QtBrandOptions & o) -> auto& { return o.brand.snapshotPort; })},
        {"directions-url", "URL", "the directions service",
         [](const QtBrandOptions& o) { return o.brand.directionsBaseURL; },
         nonEmpty(
             [](QtBrandOptions & o) -> auto& { return o.brand.directionsBaseURL; }, "a URL")},
        {"data-dir", "DIR", "settings, documents and clips",
         [](const QtBrandOptions& o) { return o.program.runtime.dataDirectory.string(); },
         nonEmpty(
             [](QtBrandOptions & o) -> auto& { return o.program.runtime.dataDirectory; },
             "a folder")},
        {"log-file",
         "FILE",
         "also write the log to FILE",
         {},
         nonEmpty(
             [](QtBrandOptions & o) -> auto& { return o.program.runtime.logFile; }, "a file name")},
        {"tablet", "", "a tablet's window (768x1024) instead of a phone's (320x568)", {}, flag([
         ](QtBrandOptions & o) -> auto& { return o.program.runtime.tablet; })},
        {"script",
         "FILE",
         "drive the app by the automation script FILE, then end",
         {},
         nonEmpty(
             [](QtBrandOptions & o) -> auto& { return o.program.script; }, "a file name")},
        {"help", "", "print this help", {}, flag([](QtBrandOptions & o) -> auto& {
             return o.help;
         })},
    };
    return table;
}

QtBrandOptions defaultsFor(const Brand& brand) {
    QtBrandOptions options;
    options.brand = brand;
    options.program.runtime.dataDirectory = defaultDataDirectory(brand);
    return options;
}

}  // namespace

std::filesystem::path defaultDataDirectory(const Brand& brand) {
    std::string name = brand.displayName;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / name;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / name;
}

std::variant<QtBrandOptions, std::string> parseQtBrandOptions(const Brand& brand, int argc,
                                                              const char* const* argv) {
    QtBrandOptions options = defaultsFor(brand);
    const auto& table = optionTable();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0)
            return "unexpected argument " + arg;
        std::string name = arg.substr(2);
        std::optional<std::string> value;
        if (auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        auto option = std::find_if(table.begin(), table.end(),
                                   [&](const Option& o) { return o.name == name; });
        if (option == table.end())
            return "unknown option --" + name;
        if (option->argument.empty()) {
            if (value)
                return "--" + name + " takes no value";
        } else if (!value) {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).substr(0, 2) == "--")
                return "--" + name + " needs " + option->argument;
            value = argv[++i];
        }
        if (auto error = option->apply(options, value.value_or("")))
            return "--" + name + " " + *error;
    }
    options.program.runtime.serviceURL = options.brand.serviceBaseURL;
    options.program.runtime.keychainService = options.brand.displayName;
    options.program.windowTitle = options.brand.displayName;
    return options;
}

std::string qtBrandUsage(const std::string& program, const Brand& brand) {
    const QtBrandOptions defaults = defaultsFor(brand);
    std::ostringstream usage;
    usage << "usage: " << program << " [options]\n";
    for (const Option& option : optionTable()) {
        std::string left = "--" + option.name;
        if (!option.argument.empty())
            left += " " + option.argument;
        left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
        usage << "  " << left << option.help;
        if (option.shownDefault)
            usage << " (default: " << option.shownDefault(defaults) << ")";
        usage << '\n';
    }
    return usage.str();
}
