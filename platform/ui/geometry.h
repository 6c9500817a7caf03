#pragma once
// Screen geometry in points.

#include <cstdio>
#include <string>

namespace platform::ui {

struct Point {
    double x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    Point center() const { return {x + width / 2, y + height / 2}; }
    Size size() const { return {width, height}; }
};

// "{{x, y}, {w, h}}", as a rectangle is written in the log.
inline std::string rectText(const Rect& r) {
    char text[128];
    std::snprintf(text, sizeof text, "{{%g, %g}, {%g, %g}}", r.x, r.y, r.width, r.height);
    return text;
}

// How the interface stands: upright, or turned on its side (wider than tall).
enum class InterfaceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

inline bool isLandscape(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::LandscapeLeft ||
           orientation == InterfaceOrientation::LandscapeRight;
}

}  // namespace platform::ui
