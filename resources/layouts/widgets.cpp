/*
 * Implements the small view makers the layout files are built from. Each maker creates one view
 * with its frame, sets its identifier and a few defaults, and returns it for the caller to add to
 * a parent. The table and map screens share one template that wraps a full-size content view in a
 * plain root. Form scroll views come with a helper that marks their subviews to stay centred.
 */
#include "resources/layouts/widgets.h"

#include "platform/ui/map_view.h"
#include "platform/ui/table_view.h"

namespace resources {

using namespace platform::ui;

std::shared_ptr<View> makeView(Rect frame, std::string identifier, Color background) {
    auto view = std::make_shared<View>(frame);
    view->setIdentifier(std::move(identifier));
    view->setBackgroundColor(background);
    return view;
}

std::shared_ptr<Label> makeLabel(Rect frame, std::string identifier, std::string text) {
    auto label = std::make_shared<Label>(frame);
    label->setIdentifier(std::move(identifier));
    label->setText(std::move(text));
    return label;
}

std::shared_ptr<Button> makeButton(Rect frame, std::string identifier, std::string title) {
    auto button = std::make_shared<Button>(frame);
    button->setIdentifier(std::move(identifier));
    button->setTitle(std::move(title));
    return button;
}

std::shared_ptr<TextField> makeField(Rect frame, std::string identifier, std::string placeholder) {
    auto field = std::make_shared<TextField>(frame);
    field->setIdentifier(std::move(identifier));
    field->setPlaceholder(std::move(placeholder));
    // Every entry gets the same light grey fill, so the forms never set one themselves.
    field->setBackgroundColor(Color::rgb(248, 248, 248));
    return field;
}

std::shared_ptr<Label> makeBadge(Rect frame, std::string identifier, double fontSize,
                                 Color background) {
    auto badge = makeLabel(frame, std::move(identifier), "");
    badge->setFontSize(fontSize);
    badge->setBold(true);
    badge->setTextAlignment(TextAlignment::Center);
    badge->setTextColor(Color::white());
    badge->setBackgroundColor(background);
    badge->setCornerRadius(4);
    // Badges start hidden and with empty text, so nothing shows until a caller sets both.
    badge->setHidden(true);
    return badge;
}

namespace {

// Content can be any view type built from a Rect that has identifier and autoresizing setters.
// Only the content follows the window's size; the root gets neither an identifier nor a resizing
// mask.
template <class Content>
std::shared_ptr<View> makeFullScreen(Size screen, std::string identifier, Color background) {
    auto root = makeView(Rect{0, 0, screen.width, screen.height}, "", background);
    auto content = std::make_shared<Content>(Rect{0, 0, screen.width, screen.height});
    content->setIdentifier(std::move(identifier));
    content->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    root->addSubview(content);
    return root;
}

}  // namespace

std::shared_ptr<ScrollView> makeFormScroll(Size screen, std::string identifier) {
    auto scroll = std::make_shared<ScrollView>(Rect{0, 0, screen.width, screen.height});
    scroll->setIdentifier(std::move(identifier));
    scroll->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    // The content size equals the size the form was laid out for, so scrolling only happens in a
    // window smaller than that.
    scroll->setContentSize(screen);
    return scroll;
}

void formSubviewsCentred(View& form) {
    // Existing mask bits are kept and both side margins are made flexible, which keeps each view
    // horizontally centred as the width changes. Views added after this call are not marked.
    for (const auto& subview : form.subviews())
        subview->setAutoresizingMask(subview->autoresizingMask() | kFlexibleLeftMargin |
                                     kFlexibleRightMargin);
}

std::shared_ptr<View> makeTableScreen(Size screen, std::string identifier) {
    return makeFullScreen<TableView>(screen, std::move(identifier), kGroupedBackground);
}

std::shared_ptr<View> makeMapScreen(Size screen, std::string identifier) {
    return makeFullScreen<MapView>(screen, std::move(identifier), Color::white());
}

}  // namespace resources
