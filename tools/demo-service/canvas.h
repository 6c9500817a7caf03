#pragma once
// An RGB picture in memory, with the few drawing operations the camera pictures need.

#include <cstdint>
#include <vector>

namespace demo {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;

    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class Canvas {
  public:
    static constexpr int kChannels = 3;

    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    int pitch() const { return width_ * kChannels; }
    const std::uint8_t* data() const { return pixels_.data(); }

    // Every operation clips to the picture.
    void fill(Rect area, Rgb colour);
    void fillDisc(int centreX, int centreY, int radius, Rgb colour);
    // Top to bottom, from `top` to `bottom`.
    void verticalGradient(Rgb top, Rgb bottom);
    // Copies `area` of a picture of the same size (restores a background).
    void copyFrom(const Canvas& source, Rect area);

  private:
    Rect clip(Rect area) const;
    std::uint8_t* at(int x, int y) { return pixels_.data() + y * pitch() + x * kChannels; }

    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace demo
