#pragma once
// The tagged labels the list screens put on their rows, in the rows' shared look: a dark
// badge at the left, a bold black title, and light grey detail lines.

#include <memory>

#include "platform/ui/view.h"

namespace service {

// Light grey text on a clear background.
std::shared_ptr<platform::ui::Label> rowDetailLabel(platform::ui::Rect frame, int tag);
// White bold 15-point text, centred on dark grey.
std::shared_ptr<platform::ui::Label> rowBadgeLabel(platform::ui::Rect frame, int tag);
// Black bold 17-point text.
std::shared_ptr<platform::ui::Label> rowTitleLabel(platform::ui::Rect frame, int tag);

}  // namespace service
