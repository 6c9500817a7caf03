#pragma once
// A decoded picture: pixels in one fixed format, 8-bit R, G, B and an unused byte (always
// 255) per pixel, rows top to bottom without padding. Immutable once made, so one picture
// is shared by shared_ptr between the model, the hosts and worker threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Picture {
  public:
    static constexpr int kBytesPerPixel = 4;

    // `pixels` holds width * height pixels in the format above.
    Picture(int width, int height, std::unique_ptr<std::uint8_t[]> pixels);
    // The same, copied.
    Picture(int width, int height, const std::vector<std::uint8_t>& pixels);

    // Room for a picture's pixels, not yet written: a decoder fills every byte, so clearing
    // them first would only cost time on the stream's hot path.
    static std::unique_ptr<std::uint8_t[]> pixelBuffer(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    std::size_t bytesPerLine() const { return std::size_t(width_) * kBytesPerPixel; }
    const std::uint8_t* pixels() const { return pixels_.get(); }

  private:
    int width_;
    int height_;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

}  // namespace platform
