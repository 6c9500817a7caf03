#pragma once
// A tiny 5x7 bitmap font (digits, upper-case letters, a few symbols) for the camera
// pictures and the map tiles' street names, so no font library is needed.

#include <array>
#include <cstdint>
#include <string_view>

namespace demo {

class Canvas;
struct Rect;
struct Rgb;

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
// Glyph plus one column of spacing.
inline constexpr int kGlyphAdvance = kGlyphWidth + 1;

// Seven rows, the leftmost dot in bit 4. Lower-case letters use their capitals; other
// characters without a glyph draw as '?'.
const std::array<std::uint8_t, kGlyphHeight>& glyph(char c);

int textWidth(std::string_view text, int scale);
inline int textHeight(int scale) {
    return kGlyphHeight * scale;
}

// Draws `text` with its top left corner at (x, y), each dot `scale` pixels square; returns
// the area the text covers.
Rect drawText(Canvas& canvas, int x, int y, std::string_view text, int scale, Rgb colour);
// The same turned a quarter anticlockwise, reading upwards: the area it covers is
// textHeight wide and textWidth tall, its top left corner at (x, y).
Rect drawTextUpwards(Canvas& canvas, int x, int y, std::string_view text, int scale, Rgb colour);

}  // namespace demo
