/*
 * Builds the headless runtime. It wires each member service into one Environment, creates a fresh
 * temporary documents directory and the download session that uses it, then installs the
 * environment. Destruction ends workers and pending work before uninstalling the environment and
 * deleting the directory.
 */
#include "platform/headless/headless_runtime.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace platform::headless {
namespace {

std::filesystem::path makeTemporaryDirectory() {
    // mkdtemp fills in the trailing XXXXXX in place, so the pattern becomes the created
    // directory's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "tracker-docs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a documents directory under " + pattern);
    return pattern;
}

}  // namespace

HeadlessRuntime::HeadlessRuntime(RuntimeOptions options) {
    environment_.runLoop = &runLoop_;
    environment_.network = &network_;
    environment_.settings = &settings_;
    environment_.secureStore = &secureStore_;
    environment_.reachability = &reachability_;
    environment_.push = &push_;
    environment_.log = &log_;
    environment_.workers = &workers_;
    environment_.fetcher = &fetcher_;
    environment_.sockets = &sockets_;
    environment_.media = &media_;
    environment_.windowShown = &windowShown_;
    environment_.documentsDirectory = makeTemporaryDirectory();
    // Made only once the documents directory exists, since it takes that path.
    downloadSession_ =
        std::make_unique<DownloadSession>(workers_, downloads_, environment_.documentsDirectory);
    environment_.downloadSession = downloadSession_.get();
    environment_.device = makeDeviceInfo(options.tablet, settings_);
    // Installed last, once every field is set. This also makes the constructing thread the main
    // thread.
    setEnvironment(&environment_);
}

HeadlessRuntime::~HeadlessRuntime() {
    // Tasks still pending may hold objects that reach the environment when destroyed.
    workers_.endAll();
    runLoop_.discardPending();
    // The session goes while the environment is still installed. The directory is removed last,
    // and errors are ignored.
    downloadSession_.reset();
    setEnvironment(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(environment_.documentsDirectory, ignored);
}

void HeadlessRuntime::relaunch() {
    workers_.endAll();
    runLoop_.discardPending();
}

}  // namespace platform::headless
