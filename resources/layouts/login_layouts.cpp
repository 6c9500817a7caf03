#include "resources/layouts/login_layouts.h"

#include "resources/layouts/widgets.h"

namespace resources {

using namespace platform::ui;

namespace {

// The sign-in panel (two entries and the button), the registration button under it and
// the separator line, on a form that scrolls in a smaller window; `scale` widens everything
// for the tablet.
std::shared_ptr<View> buildLogin(Size screen, double scale, Rect panelFrame, Rect createFrame,
                                 Rect lineFrame) {
    auto root = makeView(Rect{0, 0, screen.width, screen.height}, "", Color::rgb(235, 239, 244));

    auto panel = makeView(panelFrame, "loginCustomView", Color::white());
    panel->setCornerRadius(12);
    const double inset = 14 * scale, rowHeight = 44 * scale, width = panelFrame.width - 2 * inset;
    auto user = makeField(Rect{inset, 20 * scale, width, rowHeight}, "userNameTxtFld", "User name");
    auto password = makeField(Rect{inset, 20 * scale + rowHeight + 14 * scale, width, rowHeight},
                              "passwordTxtFld", "Password");
    password->setSecureTextEntry(true);
    auto login =
        makeButton(Rect{inset, panelFrame.height - 20 * scale - rowHeight, width, rowHeight},
                   "loginBtn", "Sign In");
    login->setBackgroundColor(Color::rgb(0, 122, 255));
    login->setTitleColor(Color::white());
    panel->addSubview(user);
    panel->addSubview(password);
    panel->addSubview(login);
    auto form = makeFormScroll(screen, "loginScrollView");
    form->addSubview(panel);
    // The title underlines itself, as long as its text in whatever font the host draws; the
    // line label keeps its place but no longer draws a line of its own fixed length.
    auto create = makeButton(createFrame, "createAccountBtn", "Create a new account");
    create->setTitleUnderlined(true);
    form->addSubview(create);
    form->addSubview(makeLabel(lineFrame, "lineLbl", ""));
    formSubviewsCentred(*form);
    root->addSubview(form);
    return root;
}

}  // namespace

std::shared_ptr<View> buildLoginPhone(Size screen) {
    return buildLogin(screen, 1.0, Rect{11, 106, 298, 230}, Rect{30, 455, 260, 45},
                      Rect{87, 484, 149, 1});
}

std::shared_ptr<View> buildLoginTablet(Size screen) {
    const double x = (screen.width - 480) / 2;
    return buildLogin(screen, 1.5, Rect{x, 200, 480, 340}, Rect{x + 60, 600, 360, 60},
                      Rect{x + 140, 640, 200, 1});
}

}  // namespace resources
