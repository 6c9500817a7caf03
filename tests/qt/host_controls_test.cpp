// The host presents the window's views and brings the user's input back to them.

#include <QAbstractButton>
#include <QBuffer>
#include <QLineEdit>
#include <vector>

#include "platform/jpeg_decoder.h"
#include "platform/qt/host_style.h"
#include "platform/qt/widgets/image_widget.h"
#include "platform/qt/widgets/text_area_widget.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/switch_view.h"
#include "tests/qt/host_fixture.h"

namespace host_testing {
namespace {

using Controls = HostTest;

// The fixture's constructor shows the host before any window exists, so the first screenshot can
// only show the launch picture. After openWindow the white root view of the top screen covers the
// point (160, 100).
TEST_F(Controls, TheLaunchPictureShowsUntilTheWindowIsUp) {
    // The launch picture is blue; the screen here is white.
    auto isBlue = [](QColor color) { return color.blue() > 150 && color.red() < 100; };
    EXPECT_TRUE(isBlue(host.screenshot().pixelColor(160, 100)));

    openWindow();
    EXPECT_EQ(host.screenshot().pixelColor(160, 100), QColor(Qt::white));
}

TEST_F(Controls, ATapRunsTheButtonsActionOnlyWhileItIsEnabled) {
    openWindow();
    // addTo creates the view as a shared pointer and adds it to the top screen. The frame spans x
    // 20..140 and y 100..144, and tap() aims at the middle of the widget.
    auto button = addTo<Button>(screen(), {20, 100, 120, 44});
    button->setTitle("Sign In");
    int taps = 0;
    button->setAction([&] { ++taps; });

    // tap() syncs first and then clicks through the window, so the click goes through the host's
    // hit testing as a user's would.
    tap(*button);
    EXPECT_EQ(taps, 1);
    // The widget still exists after disabling, but the tap must run nothing, so taps stays at 1.
    button->setEnabled(false);
    tap(*button);
    EXPECT_EQ(taps, 1);
}

TEST_F(Controls, ASwitchFlipsOnATapAndShowsTheModelsState) {
    openWindow();
    auto control = addTo<Switch>(screen(), {221, 100, 79, 27});
    std::vector<bool> reported;
    // The action reads isOn() when it runs, so each entry is the state after that flip: the first
    // tap reports true and the second false.
    control->setAction([&] { reported.push_back(control->isOn()); });
    // Reads the Qt widget's own state. A widget that is not a QAbstractButton counts as unchecked.
    auto checked = [&] {
        auto* widget = dynamic_cast<QAbstractButton*>(widgetOf(*control));
        return widget != nullptr && widget->isChecked();
    };
    EXPECT_FALSE(checked());

    tap(*control);
    tap(*control);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_FALSE(checked());
    // Set by code: shown, not reported.
    control->setOn(true);
    EXPECT_TRUE(checked());
    // A disabled switch ignores the tap: the model and the widget both stay on, and no third
    // report is added.
    control->setEnabled(false);
    tap(*control);
    EXPECT_TRUE(control->isOn());
    EXPECT_TRUE(checked());
    EXPECT_EQ(reported.size(), 2u);
}

// Both buttons have the same frame, so a tap at the middle of `under` lands on whichever lies on
// top.
TEST_F(Controls, TheLaterOfTwoOverlappingViewsTakesTheTap) {
    openWindow();
    std::string tapped;
    auto under = addTo<Button>(screen(), {20, 100, 200, 44});
    under->setAction([&] { tapped = "under"; });
    auto over = addTo<Button>(screen(), {20, 100, 200, 44});
    over->setAction([&] { tapped = "over"; });

    tap(*under);
    // `over` was added later, so it lies on top and takes the tap aimed at `under`.
    EXPECT_EQ(tapped, "over");
    // Reordering in the model raises `under`'s widget once tap() syncs.
    screen().bringSubviewToFront(*under);
    tap(*under);
    EXPECT_EQ(tapped, "under");
    // A hidden view takes no taps, so the same point reaches `over` again.
    under->setHidden(true);
    tap(*over);
    EXPECT_EQ(tapped, "over");
}

TEST_F(Controls, AViewThatTakesNoTouchesLetsThemThrough) {
    openWindow();
    int taps = 0;
    auto button = addTo<Button>(screen(), {20, 100, 200, 44});
    button->setAction([&] { ++taps; });
    // The cover spans y 80..180 over the button's 100..144 and was added later, so it lies on top.
    // Because it takes no user interaction, the tap passes to the button.
    auto cover = addTo<View>(screen(), {0, 80, 320, 100});
    cover->setUserInteractionEnabled(false);

    tap(*button);
    EXPECT_EQ(taps, 1);
}

TEST_F(Controls, InputThatArrivesAfterItsViewIsGoneGoesNowhere) {
    openWindow();
    auto button = addTo<Button>(screen(), {20, 100, 120, 44});
    int taps = 0;
    button->setAction([&] { ++taps; });
    auto* widget = dynamic_cast<QAbstractButton*>(widgetOf(*button));
    ASSERT_NE(widget, nullptr);

    // The model drops the button before the host has caught up.
    button->removeFromSuperview();
    button.reset();
    // click() fires the Qt button directly, without hit testing. The host must find the model view
    // gone and run no action.
    widget->click();
    EXPECT_EQ(taps, 0);
    // The widget pointer is still usable here; once the host syncs, the widget of the removed view
    // is hidden.
    host.syncNow();
    EXPECT_TRUE(widget->isHidden());
}

class FieldDelegate : public TextFieldDelegate {
  public:
    // Records the field's text at the moment Return is pressed.
    bool textFieldShouldReturn(TextField& field) override {
        returned = field.text();
        return true;
    }
    std::string returned;
};

// A form used from the keyboard alone: Tab to the next entry, typing, and Return in the
// last entry presses the form's button after the field's own answer; Return in an entry
// another follows presses nothing.
TEST_F(Controls, TabMovesThroughAFormAndReturnInItsLastEntryPressesItsButton) {
    openWindow();
    int presses = 0;
    auto user = addTo<TextField>(screen(), {20, 100, 280, 44});
    auto password = addTo<TextField>(screen(), {20, 150, 280, 44});
    auto signIn = addTo<Button>(screen(), {20, 200, 280, 44});
    signIn->setTitle("Sign In");
    signIn->setAction([&] { ++presses; });
    // Syncs so all three widgets exist before the first tap.
    host.syncNow();

    tap(*user);
    QTest::keyClicks(widgetOf(*user), "anna");
    // Return in the user field, which the password field follows, must not press the button.
    QTest::keyClick(widgetOf(*user), Qt::Key_Return);
    EXPECT_EQ(presses, 0);
    // Keys go to whatever widget Qt has focused, not to a chosen widget, so the Tab moves focus as
    // a user's key would.
    QTest::keyClick(host.focusWidget(), Qt::Key_Tab);
    // The sync carries Qt's focus change into the model, where the password field becomes first
    // responder.
    host.syncNow();
    EXPECT_TRUE(password->isFirstResponder());
    QTest::keyClicks(host.focusWidget(), "secret");
    EXPECT_EQ(password->text(), "secret");
    QTest::keyClick(host.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(presses, 1);
}

TEST_F(Controls, TypingFocusAndReturnReachTheField) {
    openWindow();
    FieldDelegate fieldDelegate;
    auto user = addTo<TextField>(screen(), {20, 100, 280, 44});
    user->setDelegate(&fieldDelegate);
    auto password = addTo<TextField>(screen(), {20, 150, 280, 44});
    // Secure entry shows as QLineEdit::Password echo mode, which is checked below.
    password->setSecureTextEntry(true);

    tap(*user);
    EXPECT_TRUE(user->isFirstResponder());
    QTest::keyClicks(widgetOf(*user), "anna");
    EXPECT_EQ(user->text(), "anna");
    QTest::keyClick(widgetOf(*user), Qt::Key_Return);
    EXPECT_EQ(fieldDelegate.returned, "anna");

    // The model moves the focus and changes the text; the widgets follow.
    password->becomeFirstResponder();
    password->setText("secret");
    auto* entry = dynamic_cast<QLineEdit*>(widgetOf(*password));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(host.focusWidget(), entry);
    EXPECT_EQ(entry->text(), "secret");
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    // Qt focus is released only after the host syncs the resign.
    password->resignFirstResponder();
    host.syncNow();
    EXPECT_EQ(host.focusWidget(), nullptr);
}

TEST_F(Controls, AFieldThatRefusesTheFocusTakesNoTyping) {
    struct Refusing : TextFieldDelegate {
        // Refuses every attempt to begin editing.
        bool textFieldShouldBeginEditing(TextField&) override { return false; }
    } refusing;
    openWindow();
    auto field = addTo<TextField>(screen(), {20, 100, 280, 44});
    field->setDelegate(&refusing);

    // The refused tap leaves the field without focus, so the typed "x" reaches neither the model
    // nor the line edit.
    tap(*field);
    QTest::keyClicks(widgetOf(*field), "x");
    host.syncNow();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(dynamic_cast<QLineEdit*>(widgetOf(*field))->text(), "");
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(Controls, ATapOnAScrollViewsBackgroundReachesItButATapOnAFieldDoesNot) {
    openWindow();
    auto scroll = addTo<ScrollView>(screen(), {0, 0, 320, 568});
    // Content taller than the 568-point frame, so the view can scroll.
    scroll->setContentSize({320, 800});
    auto field = addTo<TextField>(*scroll, {20, 100, 280, 44});
    int backgroundTaps = 0;
    scroll->setBackgroundTapAction([&] { ++backgroundTaps; });

    // A tap on the field inside the scroll view focuses it and must not count as a background tap.
    tap(*field);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(backgroundTaps, 0);
    // (160, 400) in the scroll widget's coordinates lies well below the field's y 100..144. It is
    // mapped to host coordinates before the click.
    tapAt(widgetOf(*scroll)->mapTo(&host, QPoint(160, 400)));
    EXPECT_EQ(backgroundTaps, 1);
}

TEST_F(Controls, TextViewsTakeTypingAndShowTheModelsTextWithoutTakingItForTyping) {
    openWindow();
    auto address = addTo<TextView>(screen(), {20, 100, 280, 88});
    // Setting the text from the model shows it in the widget but does not make the view first
    // responder.
    address->setText("Main St");
    auto* area = dynamic_cast<platform::qt::TextAreaWidget*>(widgetOf(*address));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->text(), "Main St");
    EXPECT_FALSE(address->isFirstResponder());

    tap(*address);
    EXPECT_TRUE(address->isFirstResponder());
    // Ctrl+End puts the cursor at the end of the text, so the typed " 1" appends to "Main St".
    QTest::keyClick(&area->editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(&area->editor(), " 1");
    EXPECT_EQ(address->text(), "Main St 1");
}

class Genders : public PickerViewDataSource, public PickerViewDelegate {
  public:
    // One component with two rows, titled "M" and "F". Each selection is recorded in `picked`.
    int numberOfComponentsInPickerView(PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return 2; }
    std::string pickerViewTitleForRow(PickerView&, int row, int) override {
        return row == 0 ? "M" : "F";
    }
    void pickerViewDidSelectRow(PickerView&, int row, int) override { picked.push_back(row); }
    std::vector<int> picked;
};

TEST_F(Controls, ATapOnAnotherRowOfAPickerPicksIt) {
    openWindow();
    Genders genders;
    auto picker = addTo<PickerView>(screen(), {0, 300, 320, 216});
    picker->setDataSource(&genders);
    picker->setDelegate(&genders);

    // The picker spans y 300..516, so 300 + 108 is its middle, where the chosen row sits. Tapping
    // the row already chosen selects nothing.
    tapAt(QPoint(160, 300 + 108));  // the chosen row, in the middle
    EXPECT_TRUE(genders.picked.empty());
    // 34 below the middle lands on the next row, row 1. Its selection is reported to the delegate
    // and kept by the picker.
    tapAt(QPoint(160, 300 + 108 + 34));
    EXPECT_EQ(genders.picked, std::vector<int>{1});
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
}

// The horizontal extent of the dark pixels of `widget` as drawn.
int inkWidth(QWidget& widget) {
    // Renders the widget as it is drawn, including its background.
    const QImage image = widget.grab().toImage();
    // Starts with an empty range. With no dark pixel at all, the result is -1 - width + 1, e.g.
    // -320 for a width of 320.
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Dark means a gray level below the midpoint 128.
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // Dark pixels in columns 10 through 29 give 29 - 10 + 1 = 20.
    return right - left + 1;
}

TEST_F(Controls, LabelsShowTheirTextLiterallyNeverAsMarkup) {
    openWindow();
    auto markup = addTo<Label>(screen(), {0, 100, 320, 30});
    markup->setText("<b>x</b>");
    // A white background leaves only the glyphs dark.
    markup->setBackgroundColor(Color::white());
    auto* widget = widgetOf(*markup);
    ASSERT_NE(widget, nullptr);

    // Width of the full eight-character string in the label's own font.
    const int literal =
        QFontMetrics(platform::qt::style::font(markup->fontSize())).horizontalAdvance("<b>x</b>");
    const int drawn = inkWidth(*widget);
    // Drawn literally, the ink fills most of that width. For example, with a literal width of 60
    // the drawn width must fall in (45, 60]. A single bold "x" would be far narrower.
    EXPECT_GT(drawn, literal * 3 / 4);
    EXPECT_LE(drawn, literal);
}

TEST_F(Controls, ImagesShowNamedResourcesAndDecodedPictures) {
    openWindow();
    auto arrow = addTo<ImageView>(screen(), {0, 100, 30, 55});
    arrow->setImageName("blueArrow.png");
    auto* arrowWidget = dynamic_cast<platform::qt::ImageWidget*>(widgetOf(*arrow));
    ASSERT_NE(arrowWidget, nullptr);
    // The named resource must have loaded into the widget.
    EXPECT_FALSE(arrowWidget->image().isNull());

    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    red.save(&buffer, "JPEG");
    // Decodes the JPEG made from a 40x40 red image.
    const auto picture = platform::decodeJpeg(jpeg.toStdString());
    ASSERT_NE(picture, nullptr);
    auto camera = addTo<ImageView>(screen(), {0, 200, 80, 80});
    camera->setPicture(picture);
    // (40, 240) is the middle of the 80x80 frame at y 200.
    const QColor shown = host.screenshot().pixelColor(40, 240);
    // JPEG is lossy, so the test uses thresholds rather than exact red.
    EXPECT_GT(shown.red(), 200);
    EXPECT_LT(shown.green(), 60);
    // Shown from the decoded pixels themselves, not from a copy.
    auto* cameraWidget = dynamic_cast<platform::qt::ImageWidget*>(widgetOf(*camera));
    ASSERT_NE(cameraWidget, nullptr);
    EXPECT_EQ(cameraWidget->image().constBits(), picture->pixels());

    // With no picture, the white screen behind shows through.
    camera->setPicture(nullptr);
    EXPECT_EQ(host.screenshot().pixelColor(40, 240), QColor(Qt::white));
}

// A double click reaches an image that takes double taps; on one that does not it goes on
// to the view below.
TEST_F(Controls, ADoubleClickReachesAnImageThatTakesDoubleTaps) {
    openWindow();
    auto pane = addTo<ImageView>(screen(), {0, 100, 160, 120});
    auto plain = addTo<ImageView>(screen(), {0, 300, 160, 120});
    int doubleTaps = 0;
    pane->setDoubleTapAction([&] { ++doubleTaps; });

    // `pane` takes double taps and `plain` does not. Each gets one double click at its middle.
    for (ImageView* image : {pane.get(), plain.get()}) {
        QWidget* widget = widgetOf(*image);
        ASSERT_NE(widget, nullptr);
        QTest::mouseDClick(host.windowHandle(), Qt::LeftButton, {},
                           widget->mapTo(&host, widget->rect().center()));
        QCoreApplication::processEvents();
    }
    // Only `pane` counts. The double click on `plain` goes to the view below and runs no action.
    EXPECT_EQ(doubleTaps, 1);
}

// The window minimized and shown again, as the desktop's controls do it: the runtime's flag
// follows, for the workers that skip decoding.
TEST_F(Controls, MinimizingTheWindowIsReportedToTheRuntime) {
    platform::WindowShown shown;
    host.reportShownTo(shown);
    // The flag takes the current state at once; the fixture has already shown the host.
    EXPECT_TRUE(shown.isShown());
    host.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown.isShown());
    host.showNormal();
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown.isShown());
    // No events are processed here, so hiding changes the flag directly.
    host.hide();
    EXPECT_FALSE(shown.isShown());
}

}  // namespace
}  // namespace host_testing
