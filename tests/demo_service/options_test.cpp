// The demo service's command line.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tools/demo-service/options.h"
#include "tools/demo-service/world.h"

namespace demo {
namespace {

// parseOptions takes argv-style input, with the program name first. argv points into the strings
// of args, which is taken by value, so they outlive the call.
std::variant<Options, std::string> parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tracker-demo-service");
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    return parseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(OptionsTest, ReadsEveryOption) {
    // Mixes the two option forms, --name value and --name=value, and ends with --log-passwords,
    // which takes no value. An http port of 0 is accepted.
    auto parsed = parse({"--http-port",
                         "0",
                         "--stream-port",
                         "9080",
                         "--snapshot-port=85",
                         "--bind",
                         "0.0.0.0",
                         "--data",
                         "/tmp/d",
                         "--seed",
                         "s.json",
                         "--access-log",
                         "a.log",
                         "--fault",
                         "clip-cut",
                         "--alert-every",
                         "3",
                         "--fps",
                         "30",
                         "--size",
                         "320x240",
                         "--log-passwords"});
    // On failure, the parser's error text is printed.
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
    const auto& options = std::get<Options>(parsed);
    EXPECT_EQ(options.httpPort, 0);
    EXPECT_EQ(options.streamPort, 9080);
    EXPECT_EQ(options.snapshotPort, 85);
    EXPECT_EQ(options.bind, "0.0.0.0");
    EXPECT_EQ(options.dataDir, "/tmp/d");
    EXPECT_EQ(options.seedFile, "s.json");
    EXPECT_EQ(options.accessLog, "a.log");
    EXPECT_EQ(options.fault, "clip-cut");
    EXPECT_EQ(options.alertEvery, 3);
    EXPECT_EQ(options.fps, 30);
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 240);
    EXPECT_TRUE(options.logPasswords);
    EXPECT_FALSE(options.help);
}

TEST(OptionsTest, TheServiceRunsAtTheWorldsOwnPaceByDefault) {
    auto parsed = parse({});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    // Without --alert-every, the alert interval is WorldTiming's own.
    EXPECT_EQ(std::get<Options>(parsed).alertEvery, WorldTiming{}.alertInterval);
}

TEST(OptionsTest, RefusesWrongCommandLines) {
    // Each command line breaks one rule: a port out of range or negative, trailing characters
    // after a number, a zero or suffixed count, a size missing a part or of 8x8, an unknown fault,
    // an option without its value, or an unknown option.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"--http-port", "65536"},
             {"--http-port", "-1"},
             {"--stream-port", "80x"},
             {"--alert-every", "0"},
             {"--alert-every", "4m"},
             {"--fps", "0"},
             {"--size", "640"},
             {"--size", "640x"},
             {"--size", "8x8"},
             {"--fault", "http-broken"},
             {"--data"},
             {"--verbose"},
         }) {
        auto parsed = parse(args);
        // Only args[0], the option expected to be refused, is printed.
        EXPECT_TRUE(std::holds_alternative<std::string>(parsed)) << args[0];
    }
}

TEST(OptionsTest, HelpListsEveryOptionAndFault) {
    // --help on its own still parses to Options, with help set and password logging left off.
    auto parsed = parse({"--help"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed));
    EXPECT_TRUE(std::get<Options>(parsed).help);
    EXPECT_FALSE(std::get<Options>(parsed).logPasswords) << "masked unless asked";
    // The usage text must name every option and at least the two faults listed.
    std::string text = usage("tracker-demo-service");
    for (const char* name :
         {"--http-port", "--stream-port", "--snapshot-port", "--bind", "--data", "--seed",
          "--access-log", "--log-passwords", "--fault", "--alert-every", "--fps", "--size",
          "--help", "http-reset", "stream-reset-mid-frame"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace demo
