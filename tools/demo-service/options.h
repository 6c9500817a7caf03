#pragma once
// The demo service's command line.

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace demo {

struct Options {
    int httpPort = 8000;
    int streamPort = 8080;
    int snapshotPort = 8085;
    std::string bind = "127.0.0.1";
    // Where accounts created at run time and the generated clips are kept.
    std::filesystem::path dataDir = "demo-data";
    // The accounts, devices, alerts and clips the service starts with.
    std::filesystem::path seedFile;
    std::filesystem::path accessLog;
    // The access log shows passwords, for tests that check what reached the service.
    bool logPasswords = false;
    std::string fault;  // "" for none; see faults.h
    // Seconds between new alerts of an account with a reporting unit; journeys shorten it.
    int alertEvery = 240;
    int fps = 10;
    int width = 640;
    int height = 480;
    bool help = false;
};

// The options, or why the command line is wrong.
std::variant<Options, std::string> parseOptions(int argc, char** argv);
std::string usage(const std::string& program);

}  // namespace demo
