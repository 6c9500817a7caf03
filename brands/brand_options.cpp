/*
 * Turns a brand's command line into BrandOptions through one static table. Each row holds an
 * option's name, its argument placeholder, its help text, an optional way to show its default, and
 * an apply function that checks a value, writes one field and returns the reason when it refuses.
 * Rows marked qtOnly are hidden from other runtimes, so they are neither accepted nor listed.
 * parseBrandOptions and brandUsage both read the table, and readCommandLine turns their results
 * into exit codes or options.
 */
#include "brands/brand_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace {

using Apply = std::function<std::optional<std::string>(BrandOptions&, const std::string&)>;

// One row decides both how an argument is read and how its usage line is printed.
struct Option {
    std::string name;
    std::string argument;  // empty for a flag
    std::string help;
    std::function<std::string(const BrandOptions&)> shownDefault;  // empty: none shown
    Apply apply;                                                   // returns why the value is wrong
    bool qtOnly = false;  // meaningless headless, so refused there
};

// An option whose value must not be empty; `select` names the field it sets.
template <class Select>
Apply nonEmpty(Select select, const char* what) {
    // select returns a reference into the options, so one helper serves any field. The field is
    // written only after the check passes, so a refused value leaves the default in place.
    return [select, what](BrandOptions& options,
                          const std::string& value) -> std::optional<std::string> {
        if (value.empty())
            return std::string("needs ") + what;
        select(options) = value;
        return std::nullopt;
    };
}

template <class Select>
Apply port(Select select) {
    return [select](BrandOptions& options, const std::string& value) -> std::optional<std::string> {
        int number = 0;
        // from_chars must consume the whole text and accepts no sign or spaces. "8080" passes,
        // "80x" stops at the x, and "+80" fails. "0" and "70000" fall outside the range.
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (error != std::errc() || end != value.data() + value.size() || number < 1 ||
            number > 65535)
            return "needs a port number from 1 to 65535";
        select(options) = number;
        return std::nullopt;
    };
}

// Six decimals and a point, whatever the locale: what the option reads back.
std::string fixed6(double value) {
    char buffer[32];
    // 48.1 becomes "48.100000". A value whose text needs more than 32 characters makes to_chars
    // fail and shows as "?".
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::optional<double> degrees(std::string_view text, double limit) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The negated range test also refuses NaN, which from_chars reads from "nan" and for which
    // every comparison is false. "inf" reads but lies outside any limit.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !(value >= -limit && value <= limit))
        return std::nullopt;
    return value;
}

std::optional<std::string> routeDestination(BrandOptions& options, const std::string& value) {
    const std::string_view text = value;
    // Splits at the first comma, so "48.1,11.5" gives 48.1 and 11.5. With no comma there is no
    // longitude. "48.1,11.5,3" fails because "11.5,3" is not read to its end. Neither field
    // changes unless both parts parse.
    const std::size_t comma = text.find(',');
    const auto latitude = degrees(text.substr(0, comma), 90);
    const auto longitude =
        comma == std::string_view::npos ? std::nullopt : degrees(text.substr(comma + 1), 180);
    if (!latitude || !longitude)
        return "needs LAT,LNG in degrees (latitude -90 to 90, longitude -180 to 180)";
    options.brand.routeDestinationLatitude = *latitude;
    options.brand.routeDestinationLongitude = *longitude;
    return std::nullopt;
}

// A tile URL template: http or https, with the tile's place in it.
std::optional<std::string> tileTemplate(BrandOptions& options, const std::string& value) {
    const bool web = value.starts_with("http://") || value.starts_with("https://");
    // A value that is not http or https returns on the first turn. Otherwise each of {z}, {x} and
    // {y} must appear.
    for (const char* part : {"{z}", "{x}", "{y}"})
        if (!web || value.find(part) == std::string::npos)
            return "needs an http or https URL with {z}, {x} and {y}";
    // Another source's tiles do not carry OpenStreetMap's credit; --tile-attribution gives
    // theirs.
    const BrandOptions defaults;
    // Only an attribution still equal to the default is cleared. So a --tile-attribution with
    // other text survives whether it comes before or after --tile-url. Choosing the default
    // template again leaves the attribution as it is.
    if (value != defaults.tileURLTemplate && options.tileAttribution == defaults.tileAttribution)
        options.tileAttribution.clear();
    options.tileURLTemplate = value;
    return std::nullopt;
}

// Megabytes on disk: a whole number, at most a terabyte.
template <class Select>
Apply megabytes(Select select) {
    return [select](BrandOptions& options, const std::string& value) -> std::optional<std::string> {
        // 1024 × 1024 megabytes is a terabyte. The count is unsigned, so from_chars refuses "-5".
        // A value of 0 passes.
        constexpr std::uint64_t kMostMegabytes = 1024 * 1024;
        std::uint64_t count = 0;
        auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
        if (value.empty() || error != std::errc() || end != value.data() + value.size() ||
            count > kMostMegabytes)
            return "needs a number of megabytes from 0 to " + std::to_string(kMostMegabytes);
        select(options) = count;
        return std::nullopt;
    };
}

// A download's quiet limit: a whole number of milliseconds, 1 ms to an hour.
std::optional<std::string> downloadQuiet(BrandOptions& options, const std::string& value) {
    // 3,600,000 ms is one hour.
    constexpr int kMostMs = 3'600'000;
    int ms = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || ms < 1 ||
        ms > kMostMs)
        return "needs a number of milliseconds from 1 to " + std::to_string(kMostMs);
    options.downloadQuietMs = ms;
    return std::nullopt;
}

std::optional<std::string> pushGateway(BrandOptions& options, const std::string& value) {
    if (!value.starts_with("http://") && !value.starts_with("https://"))
        return "needs an http or https URL";
    options.pushGatewayURL = value;
    return std::nullopt;
}

template <class Select>
Apply flag(Select select) {
    // The value is ignored. parseBrandOptions refuses a value for any option without an argument,
    // so a flag only ever turns its field on.
    return [select](BrandOptions& options, const std::string&) -> std::optional<std::string> {
        select(options) = true;
        return std::nullopt;
    };
}

const std::vector<Option>& optionTable() {
    // Built once, on the first call, and the row order is the usage order. Rows ending in true are
    // Qt-only. A row with {} as its default shows no "(default: …)".
    static const std::vector<Option> table = {
        {"service-url", "URL", "the web service's base URL",
         [](const BrandOptions& o) { return o.brand.serviceBaseURL; },
         nonEmpty(
             [](BrandOptions & o) -> auto& { return o.brand.serviceBaseURL; }, "a URL")},
        {"stream-host", "HOST", "the stream server",
         [](const BrandOptions& o) { return o.brand.streamHost; },
         nonEmpty(
             [](BrandOptions & o) -> auto& { return o.brand.streamHost; }, "a host")},
        {"stream-port", "N", "the stream server's frame stream port",
         [](const BrandOptions& o) { return std::to_string(o.brand.streamPort); },
         port([](BrandOptions & o) -> auto& { return o.brand.streamPort; })},
        {"snapshot-port", "N", "the stream server's snapshot port",
         [](const BrandOptions& o) { return std::to_string(o.brand.snapshotPort); },
         port([](BrandOptions & o) -> auto& { return o.brand.snapshotPort; })},
        {"directions-url", "URL", "the directions service",
         [](const BrandOptions& o) { return o.brand.directionsBaseURL; },
         nonEmpty(
             [](BrandOptions & o) -> auto& { return o.brand.directionsBaseURL; }, "a URL")},
        {"route-destination", "LAT,LNG", "where the device map's route ends, in degrees",
         [](const BrandOptions& o) {
             // Shown in the form the option reads back, e.g. "48.100000,11.500000".
             return fixed6(o.brand.routeDestinationLatitude) + "," +
                    fixed6(o.brand.routeDestinationLongitude);
         },
         routeDestination},
        {"data-dir", "DIR", "settings, documents and clips",
         [](const BrandOptions& o) { return o.dataDirectory.string(); },
         nonEmpty(
             [](BrandOptions & o) -> auto& { return o.dataDirectory; }, "a folder"),
         true},
        {"tile-url", "TEMPLATE", "the map tiles, {z}/{x}/{y} filled in",
         [](const BrandOptions& o) { return o.tileURLTemplate; }, tileTemplate, true},
        {"tile-attribution", "TEXT", "the credit the map shows with its tiles",
         [](const BrandOptions& o) { return o.tileAttribution; },
         nonEmpty(
             [](BrandOptions & o) -> auto& { return o.tileAttribution; }, "a text"),
         true},
        {"tile-cache-mb", "N",
         "the most the map tiles kept on disk take, in megabytes (0: none); the least "
         "recently used go first",
         [](const BrandOptions& o) { return std::to_string(o.tileCacheMegabytes); },
         megabytes([](BrandOptions & o) -> auto& { return o.tileCacheMegabytes; }), true},
        {"clips-max-mb", "N",
         "the most the clips kept on the computer take, in megabytes; the oldest go first",
         [](const BrandOptions& o) { return std::to_string(o.clipsMaxMegabytes); },
         megabytes([](BrandOptions & o) -> auto& { return o.clipsMaxMegabytes; }), true},
        {"download-quiet-ms", "N",
         "how long a clip download may go without a byte before it fails, in milliseconds",
         [](const BrandOptions& o) { return std::to_string(o.downloadQuietMs); }, downloadQuiet,
         true},
        {"push-url",
         "URL",
         "the push gateway (none: the push registration fails)",
         {},
         pushGateway,
         true},
        {"log-file",
         "FILE",
         "also write the log to FILE (its owner's alone; at 10 MB it becomes FILE.1)",
         {},
         nonEmpty(
             [](BrandOptions & o) -> auto& { return o.logFile; }, "a file name")},
        {"tablet", "", "a tablet's screen (768x1024) instead of a phone's (320x568)", {}, flag([
         ](BrandOptions & o) -> auto& { return o.tablet; })},
        {"landscape",
         "",
         "start with the window turned, where the app allows it",
         {},
         flag([](BrandOptions & o) -> auto& { return o.landscape; }),
         true},
        {"script",
         "FILE",
         "drive the app by the automation script FILE, then end",
         {},
         nonEmpty(
             [](BrandOptions & o) -> auto& { return o.script; }, "a file name")},
        {"help", "", "print this help", {}, flag([](BrandOptions & o) -> auto& { return o.help; })},
        {"version", "", "print the program's name and version", {}, flag([
         ](BrandOptions & o) -> auto& { return o.version; })},
    };
    return table;
}

bool takes(const Option& option, ProgramRuntime runtime) {
    return runtime == ProgramRuntime::Qt || !option.qtOnly;
}

BrandOptions defaultsFor(const Brand& brand, ProgramRuntime runtime) {
    // Only Qt gets a default data folder. Other runtimes keep dataDirectory as a fresh
    // BrandOptions has it.
    BrandOptions options;
    options.brand = brand;
    if (runtime == ProgramRuntime::Qt)
        options.dataDirectory = defaultDataDirectory(brand);
    return options;
}

// The brand's name in lower case: its programs' and folders' name.
std::string lowerCaseName(const Brand& brand) {
    std::string name = brand.displayName;
    // tolower is given an unsigned char because a negative value other than EOF is undefined for
    // it.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace

std::filesystem::path defaultDataDirectory(const Brand& brand) {
    const std::string name = lowerCaseName(brand);
    // XDG_DATA_HOME counts only when it is absolute, so "/srv/data" gives /srv/data/<name>. When
    // it is relative, empty or unset, the path is HOME/.local/share/<name>. Without HOME, the path
    // is relative to the working folder.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / name;
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / name;
}

std::variant<BrandOptions, std::string> parseBrandOptions(const Brand& brand,
                                                          ProgramRuntime runtime, int argc,
                                                          const char* const* argv) {
    BrandOptions options = defaultsFor(brand, runtime);
    const auto& table = optionTable();
    // argv[0] is skipped. Options apply in order, so a repeated option keeps its last value, and
    // the first error ends the parse and becomes the result.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Refuses "--" alone, "-x" and bare words.
        if (arg.size() < 3 || arg.compare(0, 2, "--") != 0)
            return "unexpected argument " + arg;
        std::string name = arg.substr(2);
        std::optional<std::string> value;
        if (auto equals = name.find('='); equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
        }
        // Only options this runtime takes are searched, so a Qt-only option under another runtime
        // reads as unknown.
        auto option = std::find_if(table.begin(), table.end(), [&](const Option& o) {
            return o.name == name && takes(o, runtime);
        });
        if (option == table.end())
            return "unknown option --" + name;
        if (option->argument.empty()) {
            if (value)
                return "--" + name + " takes no value";
        } else if (!value) {
            // The next argument is the value unless there is none or it starts with "--".
            // "--log-file --help" therefore fails, and a value starting with "--" needs the '='
            // form.
            if (i + 1 >= argc || std::string_view(argv[i + 1]).substr(0, 2) == "--")
                return "--" + name + " needs " + option->argument;
            value = argv[++i];
        }
        // Flags reach apply with an empty string. The reason gets the option's name in front, as
        // in "--stream-port needs a port number from 1 to 65535".
        if (auto error = option->apply(options, value.value_or("")))
            return "--" + name + " " + *error;
    }
    return options;
}

std::string brandUsage(const std::string& program, const Brand& brand, ProgramRuntime runtime) {
    // Defaults shown are this runtime's, never parsed values.
    const BrandOptions defaults = defaultsFor(brand, runtime);
    std::ostringstream usage;
    usage << "usage: " << program << " [options]\n";
    for (const Option& option : optionTable()) {
        if (!takes(option, runtime))
            continue;
        std::string left = "--" + option.name;
        if (!option.argument.empty())
            left += " " + option.argument;
        // The column is at least 22 wide and always leaves two spaces. "--stream-port N" (15
        // characters) pads to 22, and "--route-destination LAT,LNG" (27) pads to 29.
        left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
        usage << "  " << left << option.help;
        if (option.shownDefault)
            usage << " (default: " << option.shownDefault(defaults) << ")";
        usage << '\n';
    }
    return usage.str();
}

std::string versionText(const Brand& brand) {
    return lowerCaseName(brand) + " " + TRACKER_VERSION;
}

const char* programName(int argc, const char* const* argv) {
    // With argc 0 the name is "tracker".
    return argc > 0 ? argv[0] : "tracker";
}

std::variant<BrandOptions, int> readCommandLine(const Brand& brand, ProgramRuntime runtime,
                                                int argc, const char* const* argv) {
    const std::string program = programName(argc, argv);
    auto parsed = parseBrandOptions(brand, runtime, argc, argv);
    // A bad command line gives exit code 2, with the reason on standard error. Parsing stops at
    // the error, so "--help --bogus" prints no help.
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        std::cerr << program << ": " << *error << " (try --help)\n";
        return 2;
    }
    auto& options = std::get<BrandOptions>(parsed);
    // --help is checked before --version, so giving both prints only the usage. Both return 0.
    if (options.help) {
        std::cout << brandUsage(program, brand, runtime);
        return 0;
    }
    if (options.version) {
        std::cout << versionText(brand) << '\n';
        return 0;
    }
    return std::move(options);
}
