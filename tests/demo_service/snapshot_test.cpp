/*
 * Runs the snapshot server over real HTTP on loopback and checks what it answers. The fixture
 * builds camera pictures of 120 by 90 in which camera 4 of device "QUIET1" is silent, then a
 * server built from them and a temporary access log, and SetUp binds it to a free port. The tests
 * check JPEG answers and their size, the access log line, the empty answer of the silent camera,
 * 404 for paths that break the expected shape, and that stop() ends a kept-alive connection.
 */
#include "tools/demo-service/snapshot_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/demo_service/picture_checks.h"

namespace demo {
namespace {

using testing::jpegSize;

class SnapshotServerTest : public ::testing::Test {
  protected:
    // Port 0 lets the server pick a free port; start() returns the one it bound, which get() then
    // uses.
    void SetUp() override { port = server.start("127.0.0.1", 0); }

    httplib::Result get(const std::string& path) {
        httplib::Client client("127.0.0.1", port);
        return client.Get(path);
    }

    // log and pictures are declared above server, which is built from them, so both are
    // constructed before the server and destroyed after it.
    testing::TempAccessLog log;
    CameraPictures pictures{{.width = 120, .height = 90, .silentCameras = {{"QUIET1", 4}}}};
    SnapshotServer server{pictures, log.log()};
    int port = 0;
};

TEST_F(SnapshotServerTest, ServesEachCameraAsAJpeg) {
    for (int camera = 1; camera <= 4; ++camera) {
        const std::string path = "/WX12345678901/camera" + std::to_string(camera) + ".jpeg";
        const auto answer = get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 200) << path;
        EXPECT_EQ(answer->get_header_value("Content-Type"), "image/jpeg");
        EXPECT_EQ(jpegSize(answer->body), std::pair(120, 90)) << path;
    }
    // The server writes its log line once the answer has gone, so it may come a moment later.
    const std::string line = "SNAPSHOT GET /WX12345678901/camera3.jpeg\n";
    // Up to 200 tries 10 ms apart, about two seconds, before the final check prints the whole log.
    for (int tries = 0; tries < 200 && log.text().find(line) == std::string::npos; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
}

TEST_F(SnapshotServerTest, SilentCameraAnswersAnEmptyPicture) {
    const auto answer = get("/QUIET1/camera4.jpeg");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "");
}

TEST_F(SnapshotServerTest, UnknownPathsAreNotFound) {
    for (const char* path :
         {"/WX1/camera0.jpeg", "/WX1/camera5.jpeg", "/WX1/camera12.jpeg", "/camera1.jpeg",
          "/WX1/cam1.jpeg", "/WX1/camera1.png", "/a/WX1/camera1.jpeg", "/"}) {
        const auto answer = get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
    }
}

TEST_F(SnapshotServerTest, StopsWhileAClientKeepsItsConnection) {
    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    ASSERT_TRUE(client.Get("/WX1/camera1.jpeg"));
    // The first GET left the connection open; after stop() the same client must fail instead of
    // being served over it.
    server.stop();
    EXPECT_FALSE(client.Get("/WX1/camera1.jpeg"));
}

}  // namespace
}  // namespace demo
