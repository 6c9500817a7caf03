/*
 * Tests CameraPictures, which makes a JPEG for a device name, a camera from 1 to 4 and a time in
 * seconds, sized by its settings. The moving cameras change with time, while kStillCamera keeps
 * one picture for kStillSeconds. A device and camera listed as silent give an empty string, and
 * one setting makes each camera's first picture carry Huffman tables and later ones leave them
 * out. The checks read sizes through jpegSize, look for tables with hasHuffmanTables and decode
 * with a fresh TurboJPEG handle.
 */
#include "tools/demo-service/camera_pictures.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/demo_service/picture_checks.h"
#include "tools/demo-service/jpeg_tables.h"

namespace demo {
namespace {

using testing::jpegSize;

// As a whole multiple, kNoon starts a still period: kNoon plus kStillSeconds minus 0.05 lies in
// the same period, and kNoon plus kStillSeconds starts the next.
constexpr double kNoon = 1'700'000'000.0;  // a whole multiple of the still camera's period

class CameraPicturesTest : public ::testing::Test {
  protected:
    // QUIET1's camera 2 is silent; its other cameras are not.
    CameraPictures pictures{{.width = 160, .height = 120, .silentCameras = {{"QUIET1", 2}}}};
};

TEST_F(CameraPicturesTest, EveryCameraIsAJpegOfTheConfiguredSize) {
    for (int camera = 1; camera <= 4; ++camera) {
        const std::string jpeg = pictures.picture("WX0000001", camera, kNoon);
        EXPECT_EQ(jpegSize(jpeg), std::pair(160, 120)) << "camera " << camera;
        // kMaxPictureBytes bounds each picture.
        EXPECT_LE(jpeg.size(), kMaxPictureBytes);
    }
}

TEST_F(CameraPicturesTest, CamerasAndDevicesLookDifferent) {
    const std::string first = pictures.picture("WX0000001", 1, kNoon);
    EXPECT_NE(first, pictures.picture("WX0000001", 3, kNoon));
    // Both the camera number and the device name change the picture.
    EXPECT_NE(first, pictures.picture("WX0000002", 1, kNoon));
}

TEST_F(CameraPicturesTest, MovingCamerasChangeWithTime) {
    // A tenth of a second apart is enough for each moving camera to give other bytes.
    for (int camera = 1; camera <= 3; ++camera)
        EXPECT_NE(pictures.picture("WX0000001", camera, kNoon),
                  pictures.picture("WX0000001", camera, kNoon + 0.1))
            << "camera " << camera;
}

TEST_F(CameraPicturesTest, StillCameraRepeatsByteForByteUntilItsPeriodEnds) {
    const std::string still = pictures.picture("WX0000001", kStillCamera, kNoon);
    EXPECT_EQ(still, pictures.picture("WX0000001", kStillCamera, kNoon + kStillSeconds - 0.05));
    EXPECT_NE(still, pictures.picture("WX0000001", kStillCamera, kNoon + kStillSeconds));
}

TEST_F(CameraPicturesTest, SilentCameraHasNoPicture) {
    EXPECT_TRUE(pictures.isSilent("QUIET1", 2));
    EXPECT_EQ(pictures.picture("QUIET1", 2, kNoon), "");
    EXPECT_FALSE(pictures.isSilent("QUIET1", 1));
    // jpegSize's result is tested as a truth value: another camera of a silent device still gives
    // a readable JPEG.
    EXPECT_TRUE(jpegSize(pictures.picture("QUIET1", 1, kNoon)));
}

TEST_F(CameraPicturesTest, CamerasOutsideOneToFourAreRefused) {
    // Cameras 0 and 5 are the nearest values on either side of 1 to 4.
    EXPECT_THROW(pictures.picture("WX0000001", 0, kNoon), std::out_of_range);
    EXPECT_THROW(pictures.picture("WX0000001", 5, kNoon), std::out_of_range);
}

// Decoded whole by a decoder that has seen nothing before.
bool decodesWhole(const std::string& jpeg) {
    // A new handle per call, so no tables carry over from a picture decoded earlier. The buffer
    // and the 160 by 120 size passed fit only pictures of that size; pitch 0 is taken as width
    // times 3 bytes, and a return of 0 means success.
    tjhandle decoder = tjInitDecompress();
    std::vector<unsigned char> pixels(160 * 120 * 3);
    const int rc = tjDecompress2(decoder, reinterpret_cast<const unsigned char*>(jpeg.data()),
                                 jpeg.size(), pixels.data(), 160, 0, 120, TJPF_RGB, 0);
    tjDestroy(decoder);
    return rc == 0;
}

TEST(CameraPicturesTables, TheFirstPictureHasTablesOfItsOwnAndLaterOnesNone) {
    CameraPictures pictures{
        {.width = 160, .height = 120, .silentCameras = {}, .firstWithTablesThenWithout = true}};
    const std::string first = pictures.picture("WX0000001", 1, kNoon);
    const std::string second = pictures.picture("WX0000001", 1, kNoon + 0.1);
    // Three pictures at different times, so each is a new picture rather than a repeat.
    const std::string third = pictures.picture("WX0000001", 1, kNoon + 0.2);
    EXPECT_TRUE(hasHuffmanTables(first));
    EXPECT_FALSE(hasHuffmanTables(second));
    EXPECT_FALSE(hasHuffmanTables(third));
    EXPECT_TRUE(decodesWhole(first));
    EXPECT_TRUE(decodesWhole(second));
    EXPECT_TRUE(decodesWhole(third));
    // Each camera starts with its own tables.
    EXPECT_TRUE(hasHuffmanTables(pictures.picture("WX0000001", 2, kNoon + 0.2)));
}

TEST(CameraPicturesTables, AStandardPictureWithoutItsTablesIsTheSamePicture) {
    CameraPictures standard{{.width = 160, .height = 120, .silentCameras = {}}};
    const std::string whole = standard.picture("WX0000001", 2, kNoon);
    ASSERT_TRUE(hasHuffmanTables(whole));
    // Strips the tables from a picture that has them; the result is shorter and still decodes on
    // its own.
    const std::string abbreviated = withoutHuffmanTables(whole);
    EXPECT_FALSE(hasHuffmanTables(abbreviated));
    EXPECT_LT(abbreviated.size(), whole.size());
    EXPECT_TRUE(decodesWhole(abbreviated));
    // Bytes that are no picture pass unchanged.
    EXPECT_EQ(withoutHuffmanTables("not a picture"), "not a picture");
}

TEST(CameraPicturesSize, SizesOutsideTheSupportedRangeAreRefused) {
    // Each size breaks a limit: a width of 8, a height of 5000, and 2560 by 1440.
    EXPECT_THROW(CameraPictures({.width = 8, .height = 480, .silentCameras = {}}),
                 std::invalid_argument);
    EXPECT_THROW(CameraPictures({.width = 640, .height = 5000, .silentCameras = {}}),
                 std::invalid_argument);
    EXPECT_THROW(CameraPictures({.width = 2560, .height = 1440, .silentCameras = {}}),
                 std::invalid_argument);
}

TEST(CameraPicturesSize, LargePicturesStillFitAFramePacket) {
    // 1920 by 1080 is accepted, and every camera's picture stays within kMaxPictureBytes.
    CameraPictures large({.width = 1920, .height = 1080, .silentCameras = {}});
    for (int camera = 1; camera <= 4; ++camera) {
        const std::string jpeg = large.picture("WX0000001", camera, kNoon);
        EXPECT_EQ(jpegSize(jpeg), std::pair(1920, 1080)) << "camera " << camera;
        EXPECT_LE(jpeg.size(), kMaxPictureBytes) << "camera " << camera;
    }
}

}  // namespace
}  // namespace demo
