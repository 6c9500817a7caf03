// What the Qt program makes of its command line: the runtime's settings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brands/brands.h"
#include "brands/qt_options.h"

namespace {

// Puts the program name in front of the words as the first argument, then parses them as the Qt
// runtime would. On a parse error the EXPECT prints the error text the variant holds. The
// following std::get would then throw std::bad_variant_access, which gtest reports as a failure of
// the test.
platform::qt::ProgramSettings settingsFor(std::vector<const char*> words) {
    words.insert(words.begin(), "wendle");
    auto parsed = parseBrandOptions(wendleBrand(), ProgramRuntime::Qt,
                                    static_cast<int>(words.size()), words.data());
    EXPECT_TRUE(std::holds_alternative<BrandOptions>(parsed)) << std::get<std::string>(parsed);
    return qtProgramSettings(std::get<BrandOptions>(parsed));
}

// With no flags, every setting comes from the brand or from a fixed default. The clip limit, 2048
// MiB, is 2,147,483,648 bytes, one past the largest 32-bit int, hence the unsigned long long
// literal.
TEST(QtProgramSettingsTest, DefaultsAreTheBrandsOwn) {
    const auto settings = settingsFor({});
    const Brand brand = wendleBrand();
    EXPECT_EQ(settings.runtime.serviceURL, brand.serviceBaseURL);
    EXPECT_EQ(settings.runtime.keychainService, "Wendle");
    EXPECT_EQ(settings.windowTitle, "Wendle");
    EXPECT_EQ(settings.runtime.dataDirectory, defaultDataDirectory(brand));
    EXPECT_EQ(settings.runtime.dataDirectory.filename(), "wendle");
    EXPECT_TRUE(settings.runtime.logFile.empty());
    EXPECT_FALSE(settings.runtime.tablet);
    EXPECT_FALSE(settings.landscape);
    EXPECT_TRUE(settings.script.empty());
    EXPECT_EQ(settings.runtime.tileCacheBytes, 256u * 1024 * 1024);
    EXPECT_EQ(settings.runtime.clipsMaxBytes, 2048ull * 1024 * 1024);
    EXPECT_EQ(settings.runtime.downloadQuietMs, 60'000);
}

// Options that take a value are followed by it, while --tablet and --landscape stand alone. Sizes
// are given in MiB and reach the runtime in bytes: 64 becomes 67,108,864 and 100 becomes
// 104,857,600.
TEST(QtProgramSettingsTest, CommandLineReachesTheRuntime) {
    const auto settings =
        settingsFor({"--service-url", "http://127.0.0.1:8000/", "--data-dir", "/tmp/w",
                     "--log-file", "/tmp/l", "--tablet", "--landscape", "--script", "s.txt",
                     "--tile-cache-mb", "64", "--clips-max-mb", "100"});
    EXPECT_EQ(settings.runtime.serviceURL, "http://127.0.0.1:8000/");
    EXPECT_EQ(settings.runtime.dataDirectory, "/tmp/w");
    EXPECT_EQ(settings.runtime.logFile, "/tmp/l");
    EXPECT_TRUE(settings.runtime.tablet);
    EXPECT_TRUE(settings.landscape);
    EXPECT_EQ(settings.script, "s.txt");
    EXPECT_EQ(settings.runtime.tileCacheBytes, 64u * 1024 * 1024);
    EXPECT_EQ(settings.runtime.clipsMaxBytes, 100u * 1024 * 1024);
}

// 750 replaces the default of 60,000 checked above.
TEST(QtProgramSettingsTest, TheDownloadQuietLimitReachesTheRuntime) {
    EXPECT_EQ(settingsFor({"--download-quiet-ms", "750"}).runtime.downloadQuietMs, 750);
}

}  // namespace
