// The brand programs' command line, one parser for both runtimes: the brand's values as
// defaults, the shared options, what each runtime refuses, the help, the exit statuses.

#include "brands/brand_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "brands/brands.h"

namespace {

// Prepends the program name as argv[0], as a real command line would have, and passes the words
// without it. The vector is taken by value, so the insert never touches the caller's list. The
// result holds either the parsed options or the error message.
std::variant<BrandOptions, std::string> parse(ProgramRuntime runtime,
                                              std::vector<const char*> words) {
    words.insert(words.begin(), "wendle");
    return parseBrandOptions(wendleBrand(), runtime, static_cast<int>(words.size()), words.data());
}

class BrandOptionsTest : public ::testing::TestWithParam<ProgramRuntime> {};

// Runs every TEST_P below once per runtime. The name generator adds a readable "Qt" or "Headless"
// suffix to each test name instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(Runtimes, BrandOptionsTest,
                         ::testing::Values(ProgramRuntime::Qt, ProgramRuntime::Headless),
                         [](const auto& info) {
                             return info.param == ProgramRuntime::Qt ? "Qt" : "Headless";
                         });

// With no words at all, each connection value must come straight from the brand. Only the Qt
// runtime fills in a data directory; the headless one leaves an empty path.
TEST_P(BrandOptionsTest, DefaultsAreTheBrandsOwn) {
    auto parsed = parse(GetParam(), {});
    ASSERT_TRUE(std::holds_alternative<BrandOptions>(parsed));
    const auto& options = std::get<BrandOptions>(parsed);
    const Brand brand = wendleBrand();
    EXPECT_EQ(options.brand.serviceBaseURL, brand.serviceBaseURL);
    EXPECT_EQ(options.brand.streamHost, brand.streamHost);
    EXPECT_EQ(options.brand.streamPort, brand.streamPort);
    EXPECT_EQ(options.brand.snapshotPort, brand.snapshotPort);
    EXPECT_EQ(options.brand.directionsBaseURL, brand.directionsBaseURL);
    EXPECT_FALSE(options.tablet);
    EXPECT_TRUE(options.script.empty());
    EXPECT_TRUE(options.logFile.empty());
    EXPECT_EQ(options.dataDirectory, GetParam() == ProgramRuntime::Qt ? defaultDataDirectory(brand)
                                                                      : std::filesystem::path());
}

TEST_P(BrandOptionsTest, SharedOptionsOverrideTheBrand) {
    // Mixes both spellings, "--opt value" and "--opt=value", so each form is shown to reach the
    // same fields.
    auto parsed =
        parse(GetParam(),
              {"--service-url", "http://127.0.0.1:8000/", "--stream-host=127.0.0.1",
               "--stream-port", "9080", "--snapshot-port=9085", "--directions-url",
               "http://127.0.0.1:8001/", "--log-file", "/tmp/l", "--tablet", "--script", "s.txt"});
    // On failure, the streamed message prints the parser's own error text, which is the string
    // alternative in that case.
    ASSERT_TRUE(std::holds_alternative<BrandOptions>(parsed)) << std::get<std::string>(parsed);
    const auto& options = std::get<BrandOptions>(parsed);
    EXPECT_EQ(options.brand.serviceBaseURL, "http://127.0.0.1:8000/");
    EXPECT_EQ(options.brand.streamHost, "127.0.0.1");
    EXPECT_EQ(options.brand.streamPort, 9080);
    EXPECT_EQ(options.brand.snapshotPort, 9085);
    EXPECT_EQ(options.brand.directionsBaseURL, "http://127.0.0.1:8001/");
    // Brand fields that no option names must keep the brand's values.
    EXPECT_EQ(options.brand.displayName, wendleBrand().displayName);  // the rest stays
    EXPECT_EQ(options.logFile, "/tmp/l");
    EXPECT_TRUE(options.tablet);
    EXPECT_EQ(options.script, "s.txt");
}

TEST_P(BrandOptionsTest, WrongCommandLinesSayWhy) {
    struct Case {
        std::vector<const char*> words;
        std::string error;
    };
    // Ports 0 and 70000 are out of range and "80x" has trailing characters. A value-taking option
    // followed by another option counts as missing its value. An empty value after '=' is refused,
    // and a flag given '=' is refused. "--" and single-dash words are reported as unexpected
    // arguments, not unknown options.
    const Case cases[] = {
        {{"--stream-port", "0"}, "--stream-port needs a port number"},
        {{"--snapshot-port=70000"}, "--snapshot-port needs a port number"},
        {{"--stream-port", "80x"}, "--stream-port needs a port number"},
        {{"--script"}, "--script needs FILE"},
        {{"--script", "--tablet"}, "--script needs FILE"},
        {{"--service-url="}, "--service-url needs a URL"},
        {{"--tablet=yes"}, "--tablet takes no value"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"--base-url=http://127.0.0.1/"}, "unknown option --base-url"},
        {{"--demo"}, "unknown option --demo"},
        {{"--"}, "unexpected argument --"},
        {{"-x"}, "unexpected argument -x"},
        {{"file.txt"}, "unexpected argument file.txt"},
    };
    // Each case is checked as a prefix match with rfind(error, 0) == 0, so the parser may add more
    // text after the expected message.
    for (const auto& c : cases) {
        auto parsed = parse(GetParam(), c.words);
        // ASSERT ends the whole test at the first case that wrongly parses, which avoids calling
        // std::get on the wrong alternative below.
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.error;
        EXPECT_EQ(std::get<std::string>(parsed).rfind(c.error, 0), 0u)
            << std::get<std::string>(parsed);
    }
}

TEST_P(BrandOptionsTest, RouteDestinationTakesLatitudeCommaLongitude) {
    struct Case {
        const char* value;
        std::optional<std::pair<double, double>> destination;  // none: refused
    };
    // Accepted form is exactly one comma with no spaces and no leading '+'. An exponent is
    // allowed, as "1e1" reads as 10. Latitude must be within ±90 and longitude within ±180, and
    // nan is refused.
    const Case cases[] = {
        {"-33.868820,151.209296", std::pair{-33.868820, 151.209296}},
        {"90,-180", std::pair{90.0, -180.0}},
        {"0.5,1e1", std::pair{0.5, 10.0}},
        {"44.4", std::nullopt},
        {"44.4,", std::nullopt},
        {",26.1", std::nullopt},
        {"44.4;26.1", std::nullopt},
        {"44,4,26,1", std::nullopt},
        {"44.4, 26.1", std::nullopt},
        {"+44.4,26.1", std::nullopt},
        {"90.1,0", std::nullopt},
        {"0,180.5", std::nullopt},
        {"nan,0", std::nullopt},
        {"44.4x,26.1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Every refusal gives the same prefix, "--route-destination needs LAT,LNG", whichever rule
        // the value broke.
        auto parsed = parse(GetParam(), {"--route-destination", c.value});
        if (!c.destination) {
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
            EXPECT_EQ(std::get<std::string>(parsed).rfind("--route-destination needs LAT,LNG", 0),
                      0u)
                << std::get<std::string>(parsed);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<BrandOptions>(parsed)) << std::get<std::string>(parsed);
        const Brand& brand = std::get<BrandOptions>(parsed).brand;
        // Compared exactly, so the parser has to yield the same double that the compiler makes
        // from the matching literal.
        EXPECT_EQ(brand.routeDestinationLatitude, c.destination->first);
        EXPECT_EQ(brand.routeDestinationLongitude, c.destination->second);
    }
    // The default is the brand's, shown in the help as the option reads it.
    auto plain = parse(GetParam(), {});
    ASSERT_TRUE(std::holds_alternative<BrandOptions>(plain));
    EXPECT_EQ(std::get<BrandOptions>(plain).brand.routeDestinationLatitude,
              wendleBrand().routeDestinationLatitude);
    // The help line names the value shape and prints the brand's default in the same LAT,LNG text
    // form the option accepts.
    EXPECT_NE(brandUsage("wendle", wendleBrand(), GetParam()).find("--route-destination LAT,LNG"),
              std::string::npos);
    EXPECT_NE(
        brandUsage("wendle", wendleBrand(), GetParam()).find("(default: 44.426767,26.102538)"),
        std::string::npos);
}

// Not run per runtime, because the two runtimes must behave differently here. Headless refuses
// --data-dir with an exact error, checked whole rather than as a prefix.
TEST(BrandOptionsRuntimeTest, OnlyTheQtProgramHasADataDirectory) {
    auto qt = parse(ProgramRuntime::Qt, {"--data-dir", "/tmp/w"});
    ASSERT_TRUE(std::holds_alternative<BrandOptions>(qt)) << std::get<std::string>(qt);
    EXPECT_EQ(std::get<BrandOptions>(qt).dataDirectory, "/tmp/w");
    auto headless = parse(ProgramRuntime::Headless, {"--data-dir", "/tmp/w"});
    ASSERT_TRUE(std::holds_alternative<std::string>(headless));
    EXPECT_EQ(std::get<std::string>(headless), "unknown option --data-dir");
}

TEST(BrandOptionsRuntimeTest, OnlyTheQtProgramTakesAWebPushGateway) {
    // With no --push-url, the Qt default is an empty gateway.
    EXPECT_EQ(std::get<BrandOptions>(parse(ProgramRuntime::Qt, {})).pushGatewayURL, "");
    // An http or https URL is accepted as given. A bare host:port or an empty string is refused.
    const std::pair<const char*, bool> gateways[] = {
        {"http://127.0.0.1:8080/", true},
        {"https://push.example/", true},
        {"127.0.0.1:8080", false},
        {"", false},
    };
    for (const auto& [text, accepted] : gateways) {
        auto parsed = parse(ProgramRuntime::Qt, {"--push-url", text});
        ASSERT_EQ(std::holds_alternative<BrandOptions>(parsed), accepted) << text;
        if (accepted) {
            EXPECT_EQ(std::get<BrandOptions>(parsed).pushGatewayURL, text);
        }
    }
    // The headless parser refuses the option even with an acceptable URL.
    EXPECT_TRUE(std::holds_alternative<std::string>(
        parse(ProgramRuntime::Headless, {"--push-url", "http://127.0.0.1:8080/"})));
}

TEST(BrandOptionsRuntimeTest, TheQtProgramTakesDiskLimitsInMegabytes) {
    // The pointer-to-member field lets one loop check both limits against their own BrandOptions
    // fields.
    const struct {
        const char* option;
        std::uint64_t BrandOptions::*field;
        std::uint64_t byDefault;
    } limits[] = {
        {"--tile-cache-mb", &BrandOptions::tileCacheMegabytes, 256},
        {"--clips-max-mb", &BrandOptions::clipsMaxMegabytes, 2048},
    };
    // Accepted range is 0 to 1048576 inclusive, and 1048577 is refused. A sign, a unit suffix, an
    // empty value or a number too large for 64 bits are all refused.
    const std::pair<const char*, std::optional<std::uint64_t>> values[] = {
        {"64", 64},           {"0", 0},
        {"1048576", 1048576}, {"1048577", std::nullopt},
        {"-1", std::nullopt}, {"12MB", std::nullopt},
        {"", std::nullopt},   {"99999999999999999999999", std::nullopt},
    };
    const std::string help = brandUsage("wendle", wendleBrand(), ProgramRuntime::Qt);
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.option);
        // Checks the field's default from an empty command line before trying each value.
        EXPECT_EQ(std::get<BrandOptions>(parse(ProgramRuntime::Qt, {})).*limit.field,
                  limit.byDefault);
        for (const auto& [text, megabytes] : values) {
            SCOPED_TRACE(text);
            auto parsed = parse(ProgramRuntime::Qt, {limit.option, text});
            ASSERT_EQ(std::holds_alternative<BrandOptions>(parsed), megabytes.has_value());
            if (megabytes) {
                EXPECT_EQ(std::get<BrandOptions>(parsed).*limit.field, *megabytes);
            }
        }
        EXPECT_TRUE(std::holds_alternative<std::string>(
            parse(ProgramRuntime::Headless, {limit.option, "64"})));
        // The Qt help shows each limit as "OPTION N" with its default. The headless help must not
        // mention the option at all.
        EXPECT_NE(help.find(std::string(limit.option) + " N"), std::string::npos) << help;
        EXPECT_NE(help.find("(default: " + std::to_string(limit.byDefault) + ")"),
                  std::string::npos)
            << help;
        EXPECT_EQ(brandUsage("wendle", wendleBrand(), ProgramRuntime::Headless).find(limit.option),
                  std::string::npos);
    }
}

TEST(BrandOptionsRuntimeTest, TheQtProgramTakesADownloadQuietLimitInMilliseconds) {
    // Default is 60000 ms.
    EXPECT_EQ(std::get<BrandOptions>(parse(ProgramRuntime::Qt, {})).downloadQuietMs, 60'000);
    // Unlike the disk limits, 0 is refused here. The accepted range is 1 to 3600000, with no unit
    // suffix.
    const std::pair<const char*, std::optional<int>> values[] = {
        {"500", 500},         {"1", 1},
        {"3600000", 3600000}, {"3600001", std::nullopt},
        {"0", std::nullopt},  {"-5", std::nullopt},
        {"2s", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, ms] : values) {
        SCOPED_TRACE(text);
        auto parsed = parse(ProgramRuntime::Qt, {"--download-quiet-ms", text});
        ASSERT_EQ(std::holds_alternative<BrandOptions>(parsed), ms.has_value());
        if (ms) {
            EXPECT_EQ(std::get<BrandOptions>(parsed).downloadQuietMs, *ms);
        }
    }
    EXPECT_TRUE(std::holds_alternative<std::string>(
        parse(ProgramRuntime::Headless, {"--download-quiet-ms", "500"})));
    const std::string help = brandUsage("wendle", wendleBrand(), ProgramRuntime::Qt);
    EXPECT_NE(help.find("--download-quiet-ms N"), std::string::npos) << help;
}

TEST(BrandOptionsRuntimeTest, TheQtProgramTakesAWebTileTemplateAndItsCredit) {
    // With no tile options, the Qt runtime uses the OpenStreetMap template and its credit line.
    auto defaults = std::get<BrandOptions>(parse(ProgramRuntime::Qt, {}));
    EXPECT_EQ(defaults.tileURLTemplate, "https://tile.openstreetmap.org/{z}/{x}/{y}.png");
    EXPECT_EQ(defaults.tileAttribution, "© OpenStreetMap contributors");
    const std::pair<const char*, bool> templates[] = {
        {"http://127.0.0.1:8080/tiles/{z}/{x}/{y}.png", true},
        {"https://tiles.example/{z}/{x}/{y}.jpg", true},
        {"file:///tmp/{z}/{x}/{y}.png", false},
        {"http://127.0.0.1/tiles/{z}/{x}.png", false},
    };
    for (const auto& [text, accepted] : templates) {
        // Each attempt also sets an attribution, so an accepted template must keep both values.
        auto parsed = parse(ProgramRuntime::Qt, {"--tile-url", text, "--tile-attribution", "Demo"});
        EXPECT_EQ(std::holds_alternative<BrandOptions>(parsed), accepted) << text;
        if (accepted) {
            EXPECT_EQ(std::get<BrandOptions>(parsed).tileURLTemplate, text);
            EXPECT_EQ(std::get<BrandOptions>(parsed).tileAttribution, "Demo");
        }
    }
    // Other tiles than OpenStreetMap's are not credited to it, in either order of options.
    auto uncredited =
        std::get<BrandOptions>(parse(ProgramRuntime::Qt, {"--tile-url", templates[0].first}));
    EXPECT_EQ(uncredited.tileAttribution, "");
    // An attribution given before --tile-url survives. Clearing the credit therefore happens only
    // when no attribution was given, not when the URL option is read.
    auto creditedFirst = std::get<BrandOptions>(parse(
        ProgramRuntime::Qt, {"--tile-attribution", "Demo", "--tile-url", templates[0].first}));
    EXPECT_EQ(creditedFirst.tileAttribution, "Demo");
    EXPECT_TRUE(std::holds_alternative<std::string>(
        parse(ProgramRuntime::Headless, {"--tile-url", "http://127.0.0.1/{z}/{x}/{y}.png"})));
    const std::string help = brandUsage("wendle", wendleBrand(), ProgramRuntime::Qt);
    EXPECT_NE(help.find("--tile-url TEMPLATE"), std::string::npos) << help;
    EXPECT_NE(help.find("(default: https://tile.openstreetmap.org/{z}/{x}/{y}.png)"),
              std::string::npos)
        << help;
}

// Uses a second brand so that the help's defaults are seen to follow whichever brand is passed.
TEST(BrandOptionsRuntimeTest, HelpListsTheRuntimesOptionsWithTheBrandsDefaults) {
    const char* shared[] = {"--service-url URL", "--stream-host HOST",   "--stream-port N",
                            "--snapshot-port N", "--directions-url URL", "--log-file FILE",
                            "--tablet",          "--script FILE",        "--help"};
    const std::string qt = brandUsage("tessaro", tessaroBrand(), ProgramRuntime::Qt);
    const std::string headless = brandUsage("tessaro", tessaroBrand(), ProgramRuntime::Headless);
    for (const char* option : shared) {
        EXPECT_NE(qt.find(option), std::string::npos) << option;
        EXPECT_NE(headless.find(option), std::string::npos) << option;
    }
    // The service default appears as "(default: URL)" in both runtimes' help.
    const std::string serviceDefault = "(default: " + tessaroBrand().serviceBaseURL + ")";
    EXPECT_NE(qt.find(serviceDefault), std::string::npos) << qt;
    EXPECT_NE(headless.find(serviceDefault), std::string::npos) << headless;
    EXPECT_NE(qt.find("--data-dir DIR"), std::string::npos) << qt;
    // Only the Qt window turns.
    EXPECT_NE(qt.find("--landscape"), std::string::npos) << qt;
    EXPECT_EQ(headless.find("--landscape"), std::string::npos) << headless;
    // The Qt help shows the data-directory default, which ends in the brand name followed by ')'.
    EXPECT_NE(qt.find("tessaro)"), std::string::npos) << qt;  // the data directory
    EXPECT_EQ(headless.find("--data-dir"), std::string::npos) << headless;
}

TEST(BrandOptionsRuntimeTest, DataDirectoryFollowsXdgDataHome) {
    // The old value is copied into a std::string because a later setenv may invalidate the pointer
    // getenv returned.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string restore = saved != nullptr ? saved : "";
    // An absolute XDG_DATA_HOME gets the brand name appended.
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(defaultDataDirectory(tessaroBrand()), "/data/home/tessaro");
    setenv("XDG_DATA_HOME", "relative",
           1);  // not absolute: ignored, as the XDG base directory rules say
    // With the relative value ignored, the fallback path's parent directory is named "share".
    EXPECT_EQ(defaultDataDirectory(tessaroBrand()).parent_path().filename(), "share");
    // Only EXPECTs precede this, so the variable is restored, or removed if it was unset before,
    // even when a check fails.
    if (saved != nullptr) {
        setenv("XDG_DATA_HOME", restore.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

TEST_P(BrandOptionsTest, ReadingTheCommandLineEndsAtOnceForHelpVersionAndMistakes) {
    // Unlike parse, readCommandLine prints messages itself. It returns an int exit status when the
    // program should stop at once, and the options otherwise.
    auto read = [&](std::vector<const char*> words) {
        words.insert(words.begin(), "wendle");
        return readCommandLine(wendleBrand(), GetParam(), static_cast<int>(words.size()),
                               words.data());
    };
    ::testing::internal::CaptureStdout();
    // --help ends reading even after a valid option, printing the usage text to stdout with status
    // 0.
    auto help = read({"--tablet", "--help"});
    EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("usage: wendle [options]\n", 0), 0u);
    ASSERT_TRUE(std::holds_alternative<int>(help));
    EXPECT_EQ(std::get<int>(help), 0);

    // The version: the brand's program name and a dotted number, from the build's one place.
    ::testing::internal::CaptureStdout();
    auto version = read({"--version"});
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // The whole output must match: program name, a space, three dot-separated numbers and a
    // newline.
    EXPECT_TRUE(std::regex_match(printed, std::regex("wendle [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << printed;
    ASSERT_TRUE(std::holds_alternative<int>(version));
    EXPECT_EQ(std::get<int>(version), 0);
    // versionText starts with the given brand's program name, shown here with the other brand.
    EXPECT_EQ(versionText(tessaroBrand()).rfind("tessaro ", 0), 0u);

    ::testing::internal::CaptureStderr();
    auto wrong = read({"--colour", "red"});
    // A mistake goes to stderr, prefixed with the program name and followed by "(try --help)",
    // with exit status 2.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "wendle: unknown option --colour (try --help)\n");
    ASSERT_TRUE(std::holds_alternative<int>(wrong));
    EXPECT_EQ(std::get<int>(wrong), 2);

    // A valid command line gives back the options rather than a status.
    auto fine = read({"--tablet"});
    ASSERT_TRUE(std::holds_alternative<BrandOptions>(fine));
    EXPECT_TRUE(std::get<BrandOptions>(fine).tablet);
}

}  // namespace
