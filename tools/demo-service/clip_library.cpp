/*
 * Keeps ffmpeg-made base clips in a cache folder keyed by the recipe and copies them into the
 * served folder. prepare makes only the clips the cache lacks, in a private folder whose files are
 * then renamed into the cache, and it places the no-signal clip. place copies a base clip under
 * each recorded clip's name, and every copy goes through copyWhole.
 */
#include "tools/demo-service/clip_library.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>

#include "tools/demo-service/clip_recipe.h"
#include "tools/demo-service/run_program.h"

namespace demo {
namespace {

namespace fs = std::filesystem;

// A cache folder per recipe, so a changed recipe never serves clips made by an old one.
std::string recipeKey() {
    std::string joined;
    // Hashes the command for a sample one-picture job, so any change to the filters or encoder
    // options gives another 16-digit folder name.
    for (const auto& arg : ffmpegArguments({{"UNIT", 1, "out.mp4"}}, true))
        joined += arg + '\n';
    char key[32];
    std::snprintf(key, sizeof key, "%016zx", std::hash<std::string>{}(joined));
    return key;
}

// A name no other process or thread writes at the same time.
std::string uniqueSuffix() {
    static std::atomic<int> count{0};
    // The process id separates processes that share the cache; the atomic counter separates
    // threads and calls within one process.
    return std::to_string(getpid()) + "-" + std::to_string(count++);
}

// Copies beside the target and renames, so nobody ever reads half a file.
void copyWhole(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    // The temporary file sits in the target's own directory, so the rename stays on one filesystem
    // and replaces the target in one step; failures throw.
    fs::path aside = to;
    aside += ".part-" + uniqueSuffix();
    fs::copy_file(from, aside, fs::copy_options::overwrite_existing);
    fs::rename(aside, to);
}

}  // namespace

ClipLibrary::ClipLibrary(fs::path folder, fs::path cache)
    : folder_(std::move(folder)), cache_(std::move(cache) / recipeKey()) {}

fs::path ClipLibrary::baseClip(const std::string& unit, int cam) const {
    return cache_ /
           (cam == 0 ? std::string("nosignal.mp4") : unit + "_" + std::to_string(cam) + ".mp4");
}

std::string ClipLibrary::prepare(const std::set<std::string>& units) {
    std::error_code error;
    fs::create_directories(cache_, error);
    fs::path making = cache_ / (".making-" + uniqueSuffix());
    fs::create_directories(making, error);
    if (error)
        return "cannot write the clip cache " + cache_.string() + ": " + error.message();

    std::vector<ClipPicture> missing;
    auto want = [&](const std::string& unit, int cam) {
        if (!fs::exists(baseClip(unit, cam)))
            missing.push_back({unit, cam, making / baseClip(unit, cam).filename()});
    };
    want("", 0);
    for (const auto& unit : units)
        for (int cam = 1; cam <= 4; ++cam)
            want(unit, cam);

    // The labelled run comes first, and the plain colours run only if it fails. With nothing
    // missing, ffmpeg never runs.
    bool made = missing.empty() || runProgram(ffmpegArguments(missing, true)) == 0 ||
                runProgram(ffmpegArguments(missing, false)) == 0;
    if (made)
        for (const auto& picture : missing)
            fs::rename(picture.output, cache_ / picture.output.filename(), error);
    fs::remove_all(making, error);
    if (!made)
        return "ffmpeg could not make the clips";
    try {
        // The no-signal clip is copied on every prepare, even when the cache already held it.
        copyWhole(baseClip("", 0), folder_ / kNoSignalClip);
    } catch (const fs::filesystem_error& failure) {
        return failure.what();
    }
    return "";
}

void ClipLibrary::removeEarlierClips() {
    std::error_code error;
    // Only regular files directly in the folder go, so the sdcards subfolder and its no-signal
    // clip stay. A missing folder leaves nothing to remove.
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
        std::error_code ignored;
        if (entry.is_regular_file(ignored))
            fs::remove(entry.path(), ignored);
    }
}

void ClipLibrary::place(const Clip& clip) {
    fs::path target = folder_ / clipFileName(clip);
    std::error_code error;
    if (fs::exists(target, error) || !fs::exists(baseClip(clip.unit, clip.cam), error))
        return;
    try {
        copyWhole(baseClip(clip.unit, clip.cam), target);
    } catch (const fs::filesystem_error&) {
        // A clip that cannot be placed is listed all the same; its download fails.
    }
}

}  // namespace demo
