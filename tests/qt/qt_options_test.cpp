// The Qt brand programs' command line: the brand's values as defaults, overrides, errors.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brands/brands.h"
#include "brands/qt_options.h"

namespace {

std::variant<QtBrandOptions, std::string> parse(std::vector<const char*> words) {
    words.insert(words.begin(), "wendle");
    return parseQtBrandOptions(wendleBrand(), static_cast<int>(words.size()), words.data());
}

TEST(QtBrandOptionsTest, DefaultsAreTheBrandsOwn) {
    auto parsed = parse({});
    ASSERT_TRUE(std::holds_alternative<QtBrandOptions>(parsed));
    const auto& options = std::get<QtBrandOptions>(parsed);
    const Brand brand = wendleBrand();
    EXPECT_EQ(options.brand.serviceBaseURL, brand.serviceBaseURL);
    EXPECT_EQ(options.brand.streamPort, brand.streamPort);
    EXPECT_EQ(options.program.runtime.serviceURL, brand.serviceBaseURL);
    EXPECT_EQ(options.program.runtime.keychainService, "Wendle");
    EXPECT_EQ(options.program.runtime.dataDirectory, defaultDataDirectory(brand));
    EXPECT_EQ(options.program.runtime.dataDirectory.filename(), "wendle");
    EXPECT_FALSE(options.program.runtime.tablet);
    EXPECT_TRUE(options.program.script.empty());
}

TEST(QtBrandOptionsTest, CommandLineOverridesTheBrand) {
    auto parsed = parse({"--service-url", "http://127.0.0.1:8000/", "--stream-host=127.0.0.1",
                         "--stream-port", "9080", "--snapshot-port=9085", "--directions-url",
                         "http://127.0.0.1:8000/", "--data-dir", "/tmp/w", "--log-file", "/tmp/l",
                         "--tablet", "--script", "s.txt"});
    ASSERT_TRUE(std::holds_alternative<QtBrandOptions>(parsed)) << std::get<std::string>(parsed);
    const auto& options = std::get<QtBrandOptions>(parsed);
    EXPECT_EQ(options.brand.serviceBaseURL, "http://127.0.0.1:8000/");
    EXPECT_EQ(options.program.runtime.serviceURL, "http://127.0.0.1:8000/");
    EXPECT_EQ(options.brand.streamHost, "127.0.0.1");
    EXPECT_EQ(options.brand.streamPort, 9080);
    EXPECT_EQ(options.brand.snapshotPort, 9085);
    EXPECT_EQ(options.brand.directionsBaseURL, "http://127.0.0.1:8000/");
    EXPECT_EQ(options.program.runtime.dataDirectory, "/tmp/w");
    EXPECT_EQ(options.program.runtime.logFile, "/tmp/l");
    EXPECT_TRUE(options.program.runtime.tablet);
    EXPECT_EQ(options.program.script, "s.txt");
}

TEST(QtBrandOptionsTest, WrongCommandLinesSayWhy) {
    struct Case {
        std::vector<const char*> words;
        std::string error;
    };
    const Case cases[] = {
        {{"--stream-port", "0"}, "--stream-port needs a port number"},
        {{"--snapshot-port=70000"}, "--snapshot-port needs a port number"},
        {{"--stream-port", "80x"}, "--stream-port needs a port number"},
        {{"--script"}, "--script needs FILE"},
        {{"--script", "--tablet"}, "--script needs FILE"},
        {{"--service-url="}, "--service-url needs a URL"},
        {{"--tablet=yes"}, "--tablet takes no value"},
        {{"--colour", "red"}, "unknown option --colour"},
        {{"file.txt"}, "unexpected argument file.txt"},
    };
    for (const auto& c : cases) {
        auto parsed = parse(c.words);
        ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << c.error;
        EXPECT_EQ(std::get<std::string>(parsed).rfind(c.error, 0), 0u)
            << std::get<std::string>(parsed);
    }
}

TEST(QtBrandOptionsTest, HelpListsEveryOptionWithTheBrandsDefaults) {
    const std::string usage = qtBrandUsage("tessaro", tessaroBrand());
    for (const char* option : {"--service-url URL", "--stream-host HOST", "--stream-port N",
                               "--snapshot-port N", "--directions-url URL", "--data-dir DIR",
                               "--log-file FILE", "--tablet", "--script FILE", "--help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    EXPECT_NE(usage.find("(default: " + tessaroBrand().serviceBaseURL + ")"), std::string::npos);
    EXPECT_NE(usage.find("tessaro)"), std::string::npos) << usage;  // the data directory
    auto parsed = parse({"--help"});
    ASSERT_TRUE(std::holds_alternative<QtBrandOptions>(parsed));
    EXPECT_TRUE(std::get<QtBrandOptions>(parsed).help);
}

TEST(QtBrandOptionsTest, DataDirectoryFollowsXdgDataHome) {
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string restore = saved != nullptr ? saved : "";
    setenv("XDG_DATA_HOME", "/data/home", 1);
    EXPECT_EQ(defaultDataDirectory(tessaroBrand()), "/data/home/tessaro");
    setenv("XDG_DATA_HOME", "relative",
           1);  // not absolute: ignored, as the XDG base directory rules say
    EXPECT_EQ(defaultDataDirectory(tessaroBrand()).parent_path().filename(), "share");
    if (saved != nullptr) {
        setenv("XDG_DATA_HOME", restore.c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
}

}  // namespace
