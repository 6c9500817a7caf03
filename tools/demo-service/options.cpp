/*
 * Turns the command line into an Options value or a message saying what is wrong, and renders the
 * help text. Each valued option maps to a setter in one static table. parseOptions splits each
 * argument into a name and a value, looks the name up there, and lets the setter check and store
 * the value. Two flags are handled before the table is consulted. usage reads its defaults from a
 * default-constructed Options, so the printed defaults follow the field initializers.
 */
#include "tools/demo-service/options.h"

#include <charconv>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string_view>

#include "tools/demo-service/faults.h"

namespace demo {
namespace {

// Accepts only a whole decimal integer within [low, high]. from_chars must consume every
// character, so "80a", "", " 80" and "+80" give nothing. So does "70000" for a port, and so does a
// number too large for int, which from_chars reports as out of range.
std::optional<int> number(std::string_view text, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// Each setter stores its value and returns "" or why the value is wrong.
using Setter = std::function<std::string(Options&, const std::string&)>;

// The pointer to member lets one checking lambda serve all three port fields. 0 is accepted; for
// the HTTP port that means any free port is bound.
Setter portSetter(int Options::*field) {
    return [field](Options& options, const std::string& value) -> std::string {
        auto port = number(value, 0, 65535);
        if (!port)
            return "not a port number (0 to 65535): " + value;
        options.*field = *port;
        return "";
    };
}

Setter pathSetter(std::filesystem::path Options::*field) {
    return [field](Options& options, const std::string& value) {
        options.*field = value;
        return std::string();
    };
}

// Built once on first use and shared by every later parse. The transparent std::less<> comparator
// lets find take other string types without building a std::string key.
const std::map<std::string, Setter, std::less<>>& setters() {
    static const std::map<std::string, Setter, std::less<>> table{
        {"--http-port", portSetter(&Options::httpPort)},
        {"--stream-port", portSetter(&Options::streamPort)},
        {"--snapshot-port", portSetter(&Options::snapshotPort)},
        {"--bind",
         [](Options& options, const std::string& value) {
             options.bind = value;
             return std::string();
         }},
        {"--data", pathSetter(&Options::dataDir)},
        {"--seed", pathSetter(&Options::seedFile)},
        {"--access-log", pathSetter(&Options::accessLog)},
        {"--fault",
         [](Options& options, const std::string& value) -> std::string {
             // Any name faultByName knows is taken. "none" is stored as the empty string, the same
             // as leaving the option out.
             if (!faultByName(value))
                 return "unknown fault: " + value;
             options.fault = value == "none" ? "" : value;
             return "";
         }},
        {"--alert-every",
         [](Options& options, const std::string& value) -> std::string {
             auto seconds = number(value, 1, 86400);
             if (!seconds)
                 return "seconds between alerts must be 1 to 86400: " + value;
             options.alertEvery = *seconds;
             return "";
         }},
        {"--fps",
         [](Options& options, const std::string& value) -> std::string {
             auto fps = number(value, 1, 120);
             if (!fps)
                 return "frames per second must be 1 to 120: " + value;
             options.fps = *fps;
             return "";
         }},
        {"--size",
         [](Options& options, const std::string& value) -> std::string {
             // Splits at the first "x", so "800x600" gives 800 and 600. Without an "x", as in
             // "800", substr(0, npos) takes the whole text for the width, but the height stays
             // empty and the value is refused. "8x600" fails the lower bound of 16, and
             // "800x600x2" fails because "600x2" is not all digits.
             auto x = value.find('x');
             auto width = number(std::string_view(value).substr(0, x), 16, 4096);
             auto height = x == std::string::npos
                               ? std::nullopt
                               : number(std::string_view(value).substr(x + 1), 16, 4096);
             if (!width || !height)
                 return "size must be WxH, each 16 to 4096: " + value;
             options.width = *width;
             options.height = *height;
             return "";
         }},
    };
    return table;
}

}  // namespace

// Arguments are read left to right from argv[1], so a repeated option keeps its last value. The
// first bad argument ends parsing with its message. "--help" does not stop parsing, so later
// mistakes are still reported.
std::variant<Options, std::string> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if (argument == "--help") {
            options.help = true;
            continue;
        }
        if (argument == "--log-passwords") {
            options.logPasswords = true;
            continue;
        }
        std::string value;
        bool inlineValue = false;
        // Only the first "=" splits, so "--bind=a=b" sets bind to "a=b". A flag written with a
        // value, such as "--help=1", reaches the table as "--help" and is reported as an unknown
        // option.
        if (auto equals = argument.find('='); equals != std::string::npos) {
            value = argument.substr(equals + 1);
            argument.resize(equals);
            inlineValue = true;
        }
        auto setter = setters().find(argument);
        if (setter == setters().end())
            return "unknown option: " + argument;
        // Without "=", the next argument is taken as the value whatever it looks like, so "--bind
        // --fps" sets bind to "--fps".
        if (!inlineValue) {
            if (i + 1 >= argc)
                return argument + " needs a value";
            value = argv[++i];
        }
        if (auto problem = setter->second(options, value); !problem.empty())
            return argument + ": " + problem;
    }
    return options;
}

std::string usage(const std::string& program) {
    Options defaults;
    std::ostringstream text;
    text << "Usage: " << program << " [options]\n"
         << "The demo web service, stream server and snapshot server, on loopback.\n\n"
         << "  --http-port N      web service port (default " << defaults.httpPort
         << "; 0 picks a free port)\n"
         << "  --stream-port N    frame stream port (default " << defaults.streamPort << ")\n"
         << "  --snapshot-port N  snapshot port (default " << defaults.snapshotPort << ")\n"
         << "  --bind ADDR        address to listen on (default " << defaults.bind << ")\n"
         << "  --data DIR         created accounts and clip files (default "
         << defaults.dataDir.string() << ")\n"
         << "  --seed FILE        accounts, devices, alerts and clips to start with\n"
         << "                     (default: the data file shipped with the service)\n"
         << "  --access-log FILE  append a line for every request received, passwords\n"
         << "                     masked\n"
         << "  --log-passwords    show the passwords in the access log (for tests)\n"
         << "  --fault NAME       misbehave on purpose, NAME one of:\n";
    // The fault names come from allFaults, so this list follows the fault table rather than fixed
    // text.
    for (Fault fault : allFaults())
        text << "                       " << faultName(fault) << "\n";
    text << "  --alert-every N    seconds between new alerts of an account with a reporting\n"
         << "                     unit (default " << defaults.alertEvery << ")\n"
         << "  --fps N            stream frames per second (default " << defaults.fps << ")\n"
         << "  --size WxH         camera picture size (default " << defaults.width << "x"
         << defaults.height << ")\n"
         << "  --help             this text\n\n"
         << "Prints \"ready http=<port> stream=<port> snapshot=<port>\" once listening;\n"
         << "runs until interrupted.\n";
    return text.str();
}

}  // namespace demo
