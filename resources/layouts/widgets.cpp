#include "resources/layouts/widgets.h"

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
    field->setBackgroundColor(Color::rgb(248, 248, 248));
    return field;
}

}  // namespace resources
