/*
 * A plain 8-bit RGBA colour, opaque black by default and compared field by field, with named
 * opaque colours plus the fully transparent clear().
 */
#pragma once

#include <cstdint>

namespace platform::ui {

struct Color {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;
    bool operator==(const Color&) const = default;

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 255}; }
    static Color white() { return {255, 255, 255, 255}; }
    static Color gray() { return {128, 128, 128, 255}; }
    static Color rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }
};

}  // namespace platform::ui
