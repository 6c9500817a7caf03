/*
 * Builds the new-account screen as a column of entries on a form scroll view, plus a gender panel
 * that starts just below the screen's bottom edge. One internal builder does the work. The phone
 * and tablet entry points differ only in the column's position and width, the row height, and the
 * panel's place and size.
 */
#include "resources/layouts/registration_layouts.h"

#include "platform/ui/picker_view.h"
#include "platform/ui/scroll_view.h"
#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

namespace {

// The form on a scroll view, and the gender panel (done button over a picker) waiting
// below the bottom edge.
std::shared_ptr<View> buildRegistration(Size screen, double formX, double formWidth,
                                        double rowHeight, double panelX, double panelWidth,
                                        double panelHeight) {
    auto root = makeView(Rect{0, 0, screen.width, screen.height}, "", kGroupedBackground);
    auto scroll = makeFormScroll(screen, "newAccountScrollView");
    root->addSubview(scroll);

    // Rows are spaced by a quarter of their height and start 84 points down. y is always the top
    // of the next row to place.
    const double gap = rowHeight / 4;
    double y = 84;
    // Each call places one field at y and moves y past it and its gap, so the order of the calls
    // is the order on screen.
    auto addField = [&](const char* identifier, const char* placeholder) {
        auto field = makeField(Rect{formX, y, formWidth, rowHeight}, identifier, placeholder);
        scroll->addSubview(field);
        y += rowHeight + gap;
        return field;
    };
    addField("nameTF", "Name")->setTag(6);  // the top entry never needs scrolling
    addField("countryTF", "Country");
    addField("areaTF", "Area");
    // The address takes two rows, so y is advanced here by hand by twice the row height plus one
    // gap.
    auto address = std::make_shared<TextView>(Rect{formX, y, formWidth, rowHeight * 2});
    address->setIdentifier("addressTxtVw");
    address->setPlaceholder("Address");
    address->setBackgroundColor(Color::white());
    scroll->addSubview(address);
    y += rowHeight * 2 + gap;
    addField("phoneTF", "Phone")->setKeyboardType(KeyboardType::PhonePad);
    auto gender = makeButton(Rect{formX, y, formWidth, rowHeight}, "genderBtn", "Gender");
    gender->setBackgroundColor(Color::white());
    scroll->addSubview(gender);
    y += rowHeight + gap;
    addField("emailTF", "E-mail")->setKeyboardType(KeyboardType::EmailAddress);
    addField("passwordTF", "Password")->setSecureTextEntry(true);
    addField("newsLetterTF", "Newsletter (1 = yes, 0 = no)")
        ->setKeyboardType(KeyboardType::NumberPad);
    // The submit button gets one extra gap above it. On a phone (rows 40, gap 10), y ends at 574
    // after the newsletter row, so the button sits at 584.
    auto submit = makeButton(Rect{formX, y + gap, formWidth, rowHeight}, "createAccountBtn",
                             "Create Account");
    submit->setBackgroundColor(kTint);
    submit->setTitleColor(Color::white());
    scroll->addSubview(submit);
    // This covers the submit button plus a margin. On a phone, 574 + 20 + 40 + 20 gives 654, so a
    // window shorter than that scrolls.
    scroll->setContentSize(Size{screen.width, y + 2 * gap + rowHeight + 20});
    // This only marks the subviews present at the call, so it comes after the last addSubview.
    formSubviewsCentred(*scroll);

    // The panel's top is at screen.height, so it starts entirely out of view below the bottom
    // edge.
    auto panel = makeView(Rect{panelX, screen.height, panelWidth, panelHeight}, "gPickerVw",
                          Color::rgb(248, 248, 248));
    // The Done button is 80 by 44 at the panel's top right. The picker fills the height left below
    // those 44 points.
    panel->addSubview(makeButton(Rect{panelWidth - 80, 0, 80, 44}, "doneBtn", "Done"));
    auto picker = std::make_shared<PickerView>(Rect{0, 44, panelWidth, panelHeight - 44});
    picker->setIdentifier("genderPickerView");
    panel->addSubview(picker);
    root->addSubview(panel);
    return root;
}

}  // namespace

std::shared_ptr<View> buildRegistrationPhone(Size screen) {
    // On a phone, the column has 16-point side margins and 40-point rows, and the panel is full
    // width and 303 tall.
    return buildRegistration(screen, 16, screen.width - 32, 40, 0, screen.width, 303);
}

std::shared_ptr<View> buildRegistrationTablet(Size screen) {
    // On a tablet, the column is 500 wide and centred, with 52-point rows (gap 13), and the panel
    // is 500 by 260 at x 134.
    return buildRegistration(screen, (screen.width - 500) / 2, 500, 52, 134, 500, 260);
}

}  // namespace resources
