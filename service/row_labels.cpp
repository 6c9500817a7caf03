/*
 * Builds the row labels from one base, the detail label, whose tag, frame, clear background and
 * grey text the badge and title partly override.
 */
#include "service/row_labels.h"

namespace service {

using platform::ui::Color;
using platform::ui::Label;
using platform::ui::Rect;

std::shared_ptr<Label> rowDetailLabel(Rect frame, int tag) {
    auto label = std::make_shared<Label>(frame);
    label->setTag(tag);
    label->setBackgroundColor(Color::clear());
    label->setTextColor(Color::rgb(170, 170, 170));
    return label;
}

std::shared_ptr<Label> rowBadgeLabel(Rect frame, int tag) {
    // Starts from a detail label so frame and tag are set in one place; background and text colour
    // are then replaced.
    auto badge = rowDetailLabel(frame, tag);
    badge->setBackgroundColor(Color::rgb(85, 85, 85));
    badge->setTextColor(Color::white());
    badge->setTextAlignment(platform::ui::TextAlignment::Center);
    badge->setBold(true);
    badge->setFontSize(15);
    return badge;
}

std::shared_ptr<Label> rowTitleLabel(Rect frame, int tag) {
    // Keeps the detail label's clear background; only colour, weight and size change.
    auto title = rowDetailLabel(frame, tag);
    title->setTextColor(Color::black());
    title->setBold(true);
    title->setFontSize(17);
    return title;
}

}  // namespace service
