#pragma once
// A decoded picture: pixels in one fixed format, each a 32-bit word 0xffRRGGBB in the
// machine's byte order (what a desktop's screens and Qt's RGB32 images hold, so drawing one
// copies it as it is), rows top to bottom without padding. Immutable once made, so one
// picture is shared by shared_ptr between the model, the hosts and worker threads.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

class Picture {
  public:
    static constexpr int kBytesPerPixel = 4;

    // `pixels` holds width * height pixels in the format above; `sentAt` is the size the
    // picture came in when it was decoded smaller (by default its own).
    Picture(int width, int height, std::unique_ptr<std::uint8_t[]> pixels, PixelSize sentAt = {});
    // The same, copied.
    Picture(int width, int height, const std::vector<std::uint8_t>& pixels);

    // Room for a picture's pixels, not yet written: a decoder fills every byte, so clearing
    // them first would only cost time on the stream's hot path.
    static std::unique_ptr<std::uint8_t[]> pixelBuffer(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    // The picture's size as its source has it, whatever size it was decoded at: what the
    // screens report as its size.
    PixelSize sentAt() const { return sentAt_; }
    std::size_t bytesPerLine() const { return std::size_t(width_) * kBytesPerPixel; }
    const std::uint8_t* pixels() const { return pixels_.get(); }
    // The pixel at (x, y) as 0xffRRGGBB.
    std::uint32_t rgbAt(int x, int y) const;

  private:
    int width_;
    int height_;
    PixelSize sentAt_;
    std::unique_ptr<std::uint8_t[]> pixels_;
};

}  // namespace platform
