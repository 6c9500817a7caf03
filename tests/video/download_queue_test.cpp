// The download queue on the headless runtime: the checks an offer goes through, one
// download at a time with 3 s between, what a failed or refused download leaves, a file
// that reaches its name only whole, the session's events after a new sign-in, and the
// completion call.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "brands/brands.h"
#include "tests/support/headless_app.h"
#include "video/download_queue.h"
#include "video/local_clips.h"

namespace {

using platform::headless::ScriptedNetwork;
using testing_support::HeadlessApp;
using video::DownloadQueue;

const std::string kFolder = "http://service.wendle.example/vid_ftp/";

std::string clip(int n) {
    return kFolder + "unit7_" + std::to_string(n) + ".mp4";
}

class DownloadQueueTest : public ::testing::Test {
  protected:
    DownloadQueueTest() { app.runtime.network().reply("vid_ftp/", {200, "clip bytes", 0.5}); }

    std::string localPath(const std::string& url) { return *video::getLocalFilePath(url); }
    std::optional<std::string> contents(const std::string& url) {
        std::ifstream in(localPath(url), std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The names in the documents directory, sorted.
    std::vector<std::string> documentNames() {
        std::vector<std::string> names;
        for (const auto& entry :
             std::filesystem::directory_iterator(app.runtime.documentsDirectory()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::size_t requestsTo(const std::string& url) {
        return app.runtime.network().requestsTo(url).size();
    }
    long logCount(const std::string& text) {
        const auto& lines = app.runtime.log().lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    HeadlessApp app{wendleBrand()};
    std::unique_ptr<DownloadQueue> queue = std::make_unique<DownloadQueue>();
};

TEST_F(DownloadQueueTest, OffersGoThroughTheChecksInOrder) {
    queue->addToDownloadBuffer(clip(1));
    EXPECT_TRUE(
        app.runtime.log().contains("Video buffering: video added to download queue: " + clip(1)));
    queue->addToDownloadBuffer(clip(1));  // the same clip again: silent
    EXPECT_EQ(logCount("video added to download queue: " + clip(1)), 1);

    queue->addToDownloadBuffer(std::nullopt);
    EXPECT_TRUE(
        app.runtime.log().contains("Video buffering: error converting filename to local.. (null)"));
    queue->addToDownloadBuffer("ftp://service.wendle.example/vid_ftp/a.mp4");
    EXPECT_TRUE(
        app.runtime.log().contains("Video buffering: error converting filename to local.. ftp://"));

    std::ofstream(localPath(clip(2))) << "stored before";
    queue->addToDownloadBuffer(clip(2));
    EXPECT_TRUE(
        app.runtime.log().contains("Video buffering: video downloaded before.. " + clip(2)));
    EXPECT_EQ(queue->files_todownload, std::vector<std::string>{clip(1)});

    for (int n = 3; n <= 21; ++n)
        queue->addToDownloadBuffer(clip(n));
    ASSERT_EQ(queue->files_todownload.size(), DownloadQueue::kMostQueued);
    EXPECT_EQ(queue->files_todownload.back(), clip(21));
    // Full comes first: even a clip stored before or none at all only reads "full".
    for (const std::optional<std::string>& url :
         {std::optional<std::string>(clip(22)), std::optional<std::string>(clip(2)),
          std::optional<std::string>()}) {
        app.runtime.log().clear();
        queue->addToDownloadBuffer(url);
        EXPECT_EQ(app.runtime.log().lines(),
                  std::vector<std::string>{"Video buffering: download queue is full!"});
    }
    EXPECT_EQ(queue->files_todownload.size(), DownloadQueue::kMostQueued);
}

TEST_F(DownloadQueueTest, DownloadsOneClipAtATimeAndRemovesItOnlyOnceStored) {
    queue->startDownloadTask();
    EXPECT_TRUE(app.runtime.log().contains("Video buffering: download queue is empty!"));
    EXPECT_TRUE(app.runtime.network().requests().empty());

    queue->addToDownloadBuffer(clip(1));
    queue->addToDownloadBuffer(clip(2));
    queue->startDownloadTask();
    queue->startDownloadTask();  // one runs already
    app.advance(0.25);
    EXPECT_EQ(requestsTo(clip(1)), 1u);
    EXPECT_EQ(requestsTo(clip(2)), 0u);
    EXPECT_EQ(queue->files_todownload, (std::vector<std::string>{clip(1), clip(2)}));
    EXPECT_FALSE(contents(clip(1)));

    app.advance(0.5);
    EXPECT_EQ(contents(clip(1)), "clip bytes");
    EXPECT_EQ(queue->files_todownload, std::vector<std::string>{clip(2)});
    EXPECT_FALSE(queue->downloadTask1);
    EXPECT_TRUE(app.runtime.log().contains("File copied successfully to: " + localPath(clip(1))));
    EXPECT_TRUE(app.runtime.log().contains("completed successfully"));

    // The next 3 s after the completion (at 0.5 s), not before.
    app.advance(2.7);
    EXPECT_EQ(requestsTo(clip(2)), 0u);
    app.advance(0.1);
    ASSERT_EQ(requestsTo(clip(2)), 1u);
    EXPECT_NEAR(app.runtime.network().requestsTo(clip(2))[0].time, 3.5, 1e-9);
    app.advance(1.0);
    EXPECT_EQ(contents(clip(2)), "clip bytes");
    EXPECT_TRUE(queue->files_todownload.empty());
    app.advance(3.0);
    EXPECT_TRUE(app.runtime.log().contains("Video buffering: download queue is empty!"));
    // Only the clips, under their names: no temporary file stays behind.
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"_unit7_1.mp4", "_unit7_2.mp4"}));
}

TEST_F(DownloadQueueTest, AFailingClipIsRetriedEvery3sAndHoldsTheOthersBack) {
    const struct {
        const char* name;
        ScriptedNetwork::Reply reply;
    } cases[] = {
        {"no connection", {.delay = 0.5, .failure = ScriptedNetwork::cannotConnect()}},
        {"500", {500, "<html>server error</html>", 0.5}},
        {"503", {503, "busy", 0.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.runtime.network().clear();
        app.runtime.log().clear();
        queue = std::make_unique<DownloadQueue>();
        app.runtime.network().reply(clip(1), c.reply);
        queue->addToDownloadBuffer(clip(1));
        queue->addToDownloadBuffer(clip(2));
        queue->startDownloadTask();
        app.advance(0.5 + 3 * 3.5 + 0.1);
        const auto tries = app.runtime.network().requestsTo(clip(1));
        ASSERT_EQ(tries.size(), 4u);
        for (std::size_t i = 1; i < tries.size(); ++i)
            EXPECT_NEAR(tries[i].time - tries[i - 1].time, 3.5, 1e-9);
        EXPECT_EQ(requestsTo(clip(2)), 0u);
        EXPECT_EQ(queue->files_todownload, (std::vector<std::string>{clip(1), clip(2)}));
        EXPECT_TRUE(documentNames().empty());
        EXPECT_TRUE(app.runtime.log().contains("completed with error: "));
    }
}

TEST_F(DownloadQueueTest, AClipTheServiceDoesNotHaveLeavesTheQueue) {
    for (int status : {404, 403, 410}) {
        SCOPED_TRACE(status);
        app.runtime.network().clear();
        queue = std::make_unique<DownloadQueue>();
        app.runtime.network().reply(clip(1), {status, "<html>not here</html>", 0.5});
        queue->addToDownloadBuffer(clip(1));
        queue->addToDownloadBuffer(clip(2));
        queue->startDownloadTask();
        app.advance(0.6);
        EXPECT_FALSE(contents(clip(1)));
        EXPECT_EQ(queue->files_todownload, std::vector<std::string>{clip(2)});
        EXPECT_TRUE(app.runtime.log().contains("completed with error: HTTP status " +
                                               std::to_string(status)));
        app.advance(3.6);
        EXPECT_EQ(requestsTo(clip(1)), 1u);
        EXPECT_EQ(contents(clip(2)), "clip bytes");
        // Still listed, it is offered again and taken at the end.
        queue->addToDownloadBuffer(clip(3));
        queue->addToDownloadBuffer(clip(1));
        EXPECT_EQ(queue->files_todownload, (std::vector<std::string>{clip(3), clip(1)}));
        std::filesystem::remove(localPath(clip(2)));
    }
}

TEST_F(DownloadQueueTest, AClipReachesItsNameOnlyWhole) {
    // Arriving in pieces: the name shows nothing until the whole clip is there.
    app.runtime.network().reply(clip(1), {200, "0123456789", 0.5, std::nullopt, 4});
    queue->addToDownloadBuffer(clip(1));
    queue->startDownloadTask();
    app.advance(1.1);  // two pieces of three in
    EXPECT_FALSE(std::filesystem::exists(localPath(clip(1))));
    EXPECT_TRUE(app.runtime.log().contains("progress: 0.4"));
    EXPECT_TRUE(app.runtime.log().contains("progress: 0.8"));
    app.advance(0.5);
    EXPECT_EQ(contents(clip(1)), "0123456789");
    EXPECT_TRUE(app.runtime.log().contains("progress: 1.0"));

    // A transfer cut off leaves nothing under the final name.
    app.runtime.network().reply(clip(2),
                                {.delay = 0.5, .failure = platform::URLError(-1005, "lost")});
    queue->addToDownloadBuffer(clip(2));
    app.advance(3.6);
    EXPECT_EQ(requestsTo(clip(2)), 1u);
    EXPECT_FALSE(std::filesystem::exists(localPath(clip(2))));

    // A copy that cannot land keeps the clip first and leaves no part of it behind.
    app.runtime.network().reply(clip(3), {200, "third", 0.5});
    queue->files_todownload = {clip(3)};
    app.advance(3.0);  // the retry of clip 2 starts clip 3 now
    std::filesystem::create_directories(localPath(clip(3)) + "/in the way");
    app.advance(0.6);
    EXPECT_TRUE(app.runtime.log().contains("Error during the copy: "));
    EXPECT_EQ(queue->files_todownload, std::vector<std::string>{clip(3)});
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"_unit7_1.mp4", "_unit7_3.mp4"}));
    EXPECT_TRUE(std::filesystem::is_directory(localPath(clip(3))));
}

TEST_F(DownloadQueueTest, AfterANewSignInTheNewQueueGoesOn) {
    // The old menu goes before the new one comes, or after.
    for (const bool newComesFirst : {false, true}) {
        SCOPED_TRACE(newComesFirst ? "new menu first" : "old menu first");
        app.runtime.network().clear();
        for (int n = 1; n <= 3; ++n)
            std::filesystem::remove(localPath(clip(n)));
        queue = std::make_unique<DownloadQueue>();
        queue->addToDownloadBuffer(clip(1));
        queue->startDownloadTask();
        app.advance(0.1);

        std::unique_ptr<DownloadQueue> next;
        if (newComesFirst)
            next = std::make_unique<DownloadQueue>();
        queue.reset();
        if (!newComesFirst)
            next = std::make_unique<DownloadQueue>();
        for (int n = 1; n <= 3; ++n)
            next->addToDownloadBuffer(clip(n));
        next->startDownloadTask();  // the running download is its own: no second one
        EXPECT_EQ(requestsTo(clip(1)), 1u);
        EXPECT_EQ(requestsTo(clip(2)), 0u);

        app.advance(0.5);
        EXPECT_EQ(contents(clip(1)), "clip bytes");
        EXPECT_EQ(next->files_todownload, (std::vector<std::string>{clip(2), clip(3)}));
        app.advance(3.0 + 0.6 + 3.0 + 0.6);
        EXPECT_EQ(contents(clip(2)), "clip bytes");
        EXPECT_EQ(contents(clip(3)), "clip bytes");
        EXPECT_TRUE(next->files_todownload.empty());
        queue = std::move(next);
    }
}

TEST_F(DownloadQueueTest, TheCompletionCallIsMadeOnceWhenAllTasksAreDone) {
    app.launch();
    int calls = 0;
    app.delegate().applicationHandleEventsForBackgroundURLSession("session", [&] { ++calls; });
    queue->addToDownloadBuffer(clip(1));
    queue->addToDownloadBuffer(clip(2));
    queue->startDownloadTask();
    app.advance(0.6);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(logCount("All tasks are finished"), 1);
    app.advance(3.6);
    EXPECT_EQ(contents(clip(2)), "clip bytes");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(logCount("All tasks are finished"), 2);
    EXPECT_FALSE(app.delegate().takeBackgroundSessionCompletionHandler());
}

}  // namespace
