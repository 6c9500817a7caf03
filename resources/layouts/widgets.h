#pragma once
// Small makers for the views layouts are built from.

#include <memory>
#include <string>

#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

namespace resources {

// The app's palette.
inline const platform::ui::Color kTint = platform::ui::Color::rgb(0, 122, 255);
inline const platform::ui::Color kGroupedBackground = platform::ui::Color::rgb(242, 242, 247);
// Behind the badges over pictures and maps.
inline const platform::ui::Color kBadgeBackground{0, 0, 0, 153};

std::shared_ptr<platform::ui::View> makeView(platform::ui::Rect frame, std::string identifier,
                                             platform::ui::Color background);
std::shared_ptr<platform::ui::Label> makeLabel(platform::ui::Rect frame, std::string identifier,
                                               std::string text);
std::shared_ptr<platform::ui::Button> makeButton(platform::ui::Rect frame, std::string identifier,
                                                 std::string title);
std::shared_ptr<platform::ui::TextField> makeField(platform::ui::Rect frame, std::string identifier,
                                                   std::string placeholder);
// A small hidden label of bold white text on `background`, shown over a picture or a map.
std::shared_ptr<platform::ui::Label> makeBadge(platform::ui::Rect frame, std::string identifier,
                                               double fontSize, platform::ui::Color background);

// A screen that is one full-size table (or map) named `identifier`, following the screen's
// size.
std::shared_ptr<platform::ui::View> makeTableScreen(platform::ui::Size screen,
                                                    std::string identifier);
std::shared_ptr<platform::ui::View> makeMapScreen(platform::ui::Size screen,
                                                  std::string identifier);

// A form laid out for `screen`: a scroll view of that content size that follows the window,
// so a smaller window scrolls to every control. Its subviews keep their frames at the
// screen's size; formSubviewsCentred keeps them centred in a wider window.
std::shared_ptr<platform::ui::ScrollView> makeFormScroll(platform::ui::Size screen,
                                                         std::string identifier);
void formSubviewsCentred(platform::ui::View& form);

}  // namespace resources
