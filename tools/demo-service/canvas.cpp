/*
 * Holds an RGB picture as one byte vector, rows top to bottom, three bytes a pixel; each drawing
 * method first cuts its rectangle down with clip, so a shape outside the picture draws only its
 * visible part, or nothing.
 */
#include "tools/demo-service/canvas.h"

#include <algorithm>
#include <cstring>

namespace demo {

Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * height * kChannels) {}

// For area {-5, 10, 20, 5} on a 640-wide picture this gives {0, 10, 15, 5}; with no overlap it
// gives an empty Rect, which draws nothing.
Rect Canvas::clip(Rect area) const {
    const int left = std::max(area.x, 0);
    const int top = std::max(area.y, 0);
    const int right = std::min(area.x + area.w, width_);
    const int bottom = std::min(area.y + area.h, height_);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

void Canvas::fill(Rect area, Rgb colour) {
    const Rect r = clip(area);
    for (int y = r.y; y < r.y + r.h; ++y) {
        std::uint8_t* p = at(r.x, y);
        for (int x = 0; x < r.w; ++x, p += kChannels) {
            p[0] = colour.r;
            p[1] = colour.g;
            p[2] = colour.b;
        }
    }
}

void Canvas::fillDisc(int centreX, int centreY, int radius, Rgb colour) {
    // Each row gets the widest half-span dx with dx*dx + dy*dy within radius*radius, so radius 2
    // draws rows 1, 3, 5, 3 and 1 pixels wide.
    for (int dy = -radius; dy <= radius; ++dy) {
        int dx = 0;
        while ((dx + 1) * (dx + 1) + dy * dy <= radius * radius)
            ++dx;
        fill({centreX - dx, centreY + dy, 2 * dx + 1, 1}, colour);
    }
}

void Canvas::verticalGradient(Rgb top, Rgb bottom) {
    const auto mix = [](int a, int b, int y, int span) {
        return static_cast<std::uint8_t>(a + (b - a) * y / span);
    };
    // Dividing by height - 1 lets the last row reach bottom exactly: with height 5, row 2 from 0
    // to 200 gets 100. The max keeps a one-row picture from dividing by zero.
    const int span = std::max(height_ - 1, 1);
    for (int y = 0; y < height_; ++y)
        fill({0, y, width_, 1}, {mix(top.r, bottom.r, y, span), mix(top.g, bottom.g, y, span),
                                 mix(top.b, bottom.b, y, span)});
}

void Canvas::copyFrom(const Canvas& source, Rect area) {
    const Rect r = clip(area);
    for (int y = r.y; y < r.y + r.h; ++y) {
        // The offset comes from this canvas's pitch and is used in both pictures, so source needs
        // the same width and at least as many rows.
        const std::size_t offset = static_cast<std::size_t>(y) * pitch() + r.x * kChannels;
        std::memcpy(pixels_.data() + offset, source.pixels_.data() + offset,
                    static_cast<std::size_t>(r.w) * kChannels);
    }
}

}  // namespace demo
