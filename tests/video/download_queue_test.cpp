// The download queue on the headless runtime: the checks an offer goes through, one
// download at a time with 3 s between, a failed clip going behind the others with a
// growing wait and a limit, a clip its name cannot hold, a file that reaches its name only
// whole, the bound of the local copies, what an earlier run left, a cancel, the session's
// events after a new sign-in, and the completion call.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "brands/brands.h"
#include "platform/environment.h"
#include "platform/headless/scripted_downloads.h"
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

TEST_F(DownloadQueueTest, AFailingClipGoesBehindTheOthersAndWaitsLongerEachTime) {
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
        std::filesystem::remove(localPath(clip(2)));
        queue = std::make_unique<DownloadQueue>();
        app.runtime.network().reply(clip(1), c.reply);
        queue->addToDownloadBuffer(clip(1));
        queue->addToDownloadBuffer(clip(2));
        const double start = app.runtime.runLoop().now();
        queue->startDownloadTask();
        app.advance(4.1);
        // The good clip goes first while the failed one waits behind it.
        EXPECT_EQ(contents(clip(2)), "clip bytes");
        EXPECT_EQ(queue->files_todownload, std::vector<std::string>{clip(1)});

        // Failures at 0.5, 7.5, 14, 26.5, then waits of 3, 6, 12, 24 s; the fifth failure
        // (at 51) leaves the clip out.
        app.advance(60);
        std::vector<double> times;
        for (const auto& request : app.runtime.network().requestsTo(clip(1)))
            times.push_back(request.time - start);
        EXPECT_EQ(times, (std::vector<double>{0, 7.0, 13.5, 26.0, 50.5}));
        EXPECT_TRUE(queue->files_todownload.empty());
        EXPECT_TRUE(
            app.runtime.log().contains("Video buffering: " + clip(1) +
                                       " is left out until the next sign-in: it failed 5 times"));
        // Offered again in this session it stays out; a new sign-in takes it.
        queue->addToDownloadBuffer(clip(1));
        EXPECT_TRUE(queue->files_todownload.empty());
        queue = std::make_unique<DownloadQueue>();
        queue->addToDownloadBuffer(clip(1));
        EXPECT_EQ(queue->files_todownload, std::vector<std::string>{clip(1)});
        EXPECT_EQ(documentNames(), std::vector<std::string>{"_unit7_2.mp4"});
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
}

TEST_F(DownloadQueueTest, AClipItsNameCannotHoldLeavesTheQueueAndTheNextIsStored) {
    const std::string longName = kFolder + std::string(300, 'x') + ".mp4";
    const struct {
        const char* name;
        std::string url;
        std::function<void(const std::string& path)> prepare;
    } cases[] = {
        {"a directory in the way", clip(1),
         [](const std::string& path) { std::filesystem::create_directories(path + "/inside"); }},
        {"a name too long", longName, [](const std::string&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        app.runtime.network().clear();
        app.runtime.log().clear();
        std::filesystem::remove(localPath(clip(2)));
        queue = std::make_unique<DownloadQueue>();
        c.prepare(localPath(c.url));
        queue->addToDownloadBuffer(c.url);
        queue->addToDownloadBuffer(clip(2));
        ASSERT_EQ(queue->files_todownload.size(), 2u);
        queue->startDownloadTask();
        app.advance(0.6);
        EXPECT_TRUE(app.runtime.log().contains("Error during the copy: "));
        EXPECT_TRUE(
            app.runtime.log().contains("completed with error: the clip cannot be stored: "));
        EXPECT_FALSE(app.runtime.log().contains("completed successfully"));
        EXPECT_TRUE(app.runtime.log().contains(
            "Video buffering: " + c.url +
            " is left out until the next sign-in: its local name is refused"));
        EXPECT_EQ(queue->files_todownload, std::vector<std::string>{clip(2)});
        app.advance(3.5);
        EXPECT_EQ(contents(clip(2)), "clip bytes");
        EXPECT_EQ(requestsTo(c.url), 1u);
        app.advance(30);
        EXPECT_EQ(requestsTo(c.url), 1u);
        // Nothing of the clip is left behind but what was in the way.
        auto names = documentNames();
        names.erase(std::remove(names.begin(), names.end(), "_unit7_1.mp4"), names.end());
        EXPECT_EQ(names, std::vector<std::string>{"_unit7_2.mp4"});
        std::filesystem::remove_all(localPath(clip(1)));
    }
}

TEST_F(DownloadQueueTest, TheLocalCopiesStayWithinTheBoundOldestFirst) {
    platform::env().clipsMaxBytes = 25;  // two clips of 10 bytes fit, three do not
    const auto storeAndAge = [&](int n) {
        queue->addToDownloadBuffer(clip(n));
        queue->startDownloadTask();
        app.advance(3.6);
        ASSERT_EQ(contents(clip(n)), "clip bytes") << n;
        // Stored n hours ago, so the order never rests on the clock's grain.
        std::filesystem::last_write_time(
            localPath(clip(n)),
            std::filesystem::file_time_type::clock::now() - std::chrono::hours(10 - n));
    };
    storeAndAge(1);
    storeAndAge(2);
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"_unit7_1.mp4", "_unit7_2.mp4"}));
    storeAndAge(3);
    EXPECT_EQ(documentNames(), (std::vector<std::string>{"_unit7_2.mp4", "_unit7_3.mp4"}));
    EXPECT_TRUE(app.runtime.log().contains("local copy removed to stay within 0 MB: " +
                                           localPath(clip(1))));
    // Pushed out, a clip is not downloaded again to push out another.
    queue->addToDownloadBuffer(clip(1));
    EXPECT_TRUE(queue->files_todownload.empty());

    // A clip larger than the bound is kept: only the older ones go.
    platform::env().clipsMaxBytes = 5;
    storeAndAge(4);
    EXPECT_EQ(documentNames(), std::vector<std::string>{"_unit7_4.mp4"});
}

TEST_F(DownloadQueueTest, WhatAnEarlierRunLeftHalfWrittenIsRemovedAtLaunch) {
    const auto documents = app.runtime.documentsDirectory();
    const pid_t ended = fork();
    if (ended == 0)
        _exit(0);
    waitpid(ended, nullptr, 0);
    const auto temporary = [](pid_t pid) { return ".download-" + std::to_string(pid) + "-7.tmp"; };
    for (const std::string& name : std::vector<std::string>{
             temporary(ended), temporary(getpid()), temporary(getppid()), "._unit7_1.mp4.incoming",
             "_unit7_2.mp4", "video_list_buffer-demo.xml", ".download-notes.tmp"})
        std::ofstream(documents / name) << "left";
    // A session is made at launch: an ended process's files go, and this process's, whose
    // id an earlier run had; a live one's stay, as do files not of a transfer.
    platform::headless::ScriptedDownloads transport(app.runtime.network(), app.runtime.runLoop());
    platform::DownloadSession session(app.runtime.workers(), transport, documents);
    app.launch();
    EXPECT_EQ(documentNames(),
              (std::vector<std::string>{temporary(getppid()), ".download-notes.tmp", "_unit7_2.mp4",
                                        "video_list_buffer-demo.xml"}));
}

TEST_F(DownloadQueueTest, ACancelledDownloadNoLongerRunsAndLeavesNothing) {
    auto& session = DownloadQueue::backgroundSession();
    app.runtime.network().reply(clip(1), {200, "clip bytes", 5.0});
    const auto id = session.startDownload(clip(1));
    app.advance(1);
    ASSERT_TRUE(session.isRunning(id));
    session.cancel(id);
    EXPECT_FALSE(session.isRunning(id));
    app.advance(1);
    EXPECT_TRUE(app.runtime.log().contains("completed with error: "));
    EXPECT_TRUE(documentNames().empty());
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
    EXPECT_FALSE(
        app.runtime.environment().downloadSession->takeBackgroundSessionCompletionHandler());
}

}  // namespace
