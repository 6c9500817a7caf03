// What a screen reader learns of the host's widgets through Qt's accessibility layer: each
// kind of control's role and name (and a switch's state), a table read as a list of its
// rows, the bar's title and buttons, and the overlays' texts. (That overlays are announced
// as they come up needs a platform with a reader's bridge: the accessibility journey
// hears it through AT-SPI.)

#include <QAccessible>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/widgets/alert_overlay.h"
#include "platform/qt/widgets/text_area_widget.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/map_view.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/player.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/switch_view.h"
#include "platform/ui/table_view.h"
#include "tests/qt/host_fixture.h"

namespace host_testing {
namespace {

class Readers : public HostTest {
  protected:
    // Each test starts with the host window open, so controls can be added to screen() at once.
    Readers() { openWindow(); }

    // What a reader gets for the widget presenting `node`; a text area is read through the
    // editor inside it.
    QAccessibleInterface* readerOf(const View& node) {
        QWidget* widget = widgetOf(node);
        if (widget == nullptr)
            return nullptr;
        // The text area widget only contains the editor, so the role and name a reader gets come
        // from the editor inside it.
        if (auto* area = dynamic_cast<platform::qt::TextAreaWidget*>(widget))
            widget = &area->editor();
        return QAccessible::queryAccessibleInterface(widget);
    }
    static std::string nameOf(QAccessibleInterface* reader) {
        // A missing interface reads as "(none)", so the expectation fails with a readable value
        // instead of dereferencing null.
        return reader != nullptr ? reader->text(QAccessible::Name).toStdString() : "(none)";
    }
};

// Serves one component of three rows. The test selects row 1, so the picker is expected to be
// named "Van".
class Vehicles : public PickerViewDataSource, public PickerViewDelegate {
  public:
    int numberOfComponentsInPickerView(PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return 3; }
    std::string pickerViewTitleForRow(PickerView&, int row, int) override {
        // at() throws for any row outside 0 to 2 instead of reading past the list.
        return std::vector<std::string>{"Car", "Van", "Truck"}.at(row);
    }
};

// One case of the table-driven test: what labels the failure trace, make adds the control, and
// role and name are the expected answers.
struct ControlCase {
    const char* what;
    // Adds the control to the screen.
    std::function<std::shared_ptr<View>(View& screen)> make;
    QAccessible::Role role;
    std::string name;
};

TEST_F(Readers, EachKindOfControlHasItsRoleAndName) {
    Vehicles vehicles;
    const std::vector<ControlCase> cases{
        {"label",
         [](View& screen) {
             auto label = addTo<Label>(screen, {20, 60, 280, 20});
             label->setText("Signed in as demo");
             return label;
         },
         QAccessible::StaticText, "Signed in as demo"},
        {"button",
         [](View& screen) {
             auto button = addTo<Button>(screen, {20, 90, 280, 44});
             button->setTitle("Sign In");
             return button;
         },
         QAccessible::Button, "Sign In"},
        {"empty field, by its placeholder",
         [](View& screen) {
             auto field = addTo<TextField>(screen, {20, 140, 280, 44});
             field->setPlaceholder("User name");
             return field;
         },
         QAccessible::EditableText, "User name"},
        {"filled field, still by what it asks for",
         [](View& screen) {
             auto field = addTo<TextField>(screen, {20, 190, 280, 44});
             field->setPlaceholder("Email");
             // Typed text must not replace the name: the field is still expected to read as
             // "Email".
             field->setText("anna@example.com");
             return field;
         },
         QAccessible::EditableText, "Email"},
        {"text area",
         [](View& screen) {
             auto area = addTo<TextView>(screen, {20, 240, 280, 60});
             area->setPlaceholder("Address");
             return area;
         },
         QAccessible::EditableText, "Address"},
        {"camera pane without signal",
         [](View& screen) {
             auto pane = addTo<ImageView>(screen, {0, 310, 160, 60});
             // The expected name pairs the camera number from the identifier with the pane's
             // state, here "No signal" from its image.
             pane->setIdentifier("mCameraView4");
             pane->setImageName("noSignal.png");
             return pane;
         },
         QAccessible::Graphic, "Camera 4, No signal"},
        {"camera pane before its first picture",
         [](View& screen) {
             auto pane = addTo<ImageView>(screen, {160, 310, 160, 60});
             pane->setIdentifier("mCameraView2");
             // With no image set, the same kind of pane is expected to read as "No picture".
             return pane;
         },
         QAccessible::Graphic, "Camera 2, No picture"},
        {"picture of the app's own",
         [](View& screen) {
             auto arrow = addTo<ImageView>(screen, {0, 380, 30, 55});
             // The expected name is the image name without its "@2x.png" ending.
             arrow->setImageName("blueArrow@2x.png");
             return arrow;
         },
         QAccessible::Graphic, "blueArrow"},
        {"playback pane without a player",
         [](View& screen) {
             auto pane = addTo<PlayerPlaybackView>(screen, {40, 380, 120, 60});
             pane->setIdentifier("mPlaybackView3");
             return pane;
         },
         QAccessible::Graphic, "Camera 3, No video"},
        {"picker, by its chosen row",
         [&vehicles](View& screen) {
             auto picker = addTo<PickerView>(screen, {0, 440, 320, 100});
             picker->setDataSource(&vehicles);
             picker->setDelegate(&vehicles);
             // Selects row 1 of component 0, which the data source titles "Van".
             picker->selectRow(1, 0);
             return picker;
         },
         QAccessible::ComboBox, "Van"},
        {"map",
         [](View& screen) {
             return addTo<MapView>(screen, {160, 380, 160, 60});
         },
         QAccessible::Graphic, "Map"},
    };
    // All cases go on the same screen. SCOPED_TRACE names the case in any failure, and a null
    // reader stops the whole test through ASSERT_NE.
    for (const auto& control : cases) {
        SCOPED_TRACE(control.what);
        const auto node = control.make(screen());
        QAccessibleInterface* reader = readerOf(*node);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), control.role);
        EXPECT_EQ(nameOf(reader), control.name);
    }
}

// A switch is a check box named by the label it goes with, and says whether it is on.
TEST_F(Readers, ASwitchIsACheckBoxNamedByItsLabel) {
    auto label = addTo<Label>(screen(), {20, 100, 200, 27});
    label->setText("Push Notifications");
    // beside shares the label's y and starts at x 221, just right of the label's right edge at
    // 220. alone at y 200 has no label on its line.
    auto beside = addTo<Switch>(screen(), {221, 100, 79, 27});
    auto alone = addTo<Switch>(screen(), {221, 200, 79, 27});
    alone->setIdentifier("smoothLiveViewSwitch");

    QAccessibleInterface* reader = readerOf(*beside);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::CheckBox);
    EXPECT_EQ(nameOf(reader), "Push Notifications");
    EXPECT_TRUE(reader->state().checkable);
    EXPECT_FALSE(reader->state().checked);
    beside->setOn(true);
    // syncNow pushes the model's new state to the widget before the reader is asked again.
    host.syncNow();
    EXPECT_TRUE(reader->state().checked);
    // Nothing on its line: its own identifier is all there is.
    EXPECT_EQ(nameOf(readerOf(*alone)), "smoothLiveViewSwitch");
}

TEST_F(Readers, APasswordIsNeverReadOut) {
    auto password = addTo<TextField>(screen(), {20, 100, 280, 44});
    password->setPlaceholder("Password");
    password->setSecureTextEntry(true);
    password->setText("s3cret-word");

    QAccessibleInterface* reader = readerOf(*password);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::EditableText);
    EXPECT_EQ(nameOf(reader), "Password");
    EXPECT_TRUE(reader->state().passwordEdit);
    // Checks every text kind a reader may ask for. Streaming t names the kind that failed.
    for (auto t : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
        EXPECT_FALSE(reader->text(t).contains("s3cret")) << t;
    // The editor may offer no text interface. Its full text is checked only when it does.
    if (auto* text = reader->textInterface()) {
        EXPECT_FALSE(text->text(0, text->characterCount()).contains("s3cret"));
    }
}

class SettingsRows : public TableViewDataSource, public TableViewDelegate {
  public:
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 3; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table,
                                                                  IndexPath path) override {
        // Reuses a cell with identifier "row" when the table has one, and makes a Subtitle cell
        // otherwise.
        auto cell = table.dequeueReusableCellWithIdentifier("row");
        if (!cell)
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, "row");
        const std::vector<std::string> titles{"List of Devices", "Auto Update", "Videos"};
        cell->textLabel().setText(titles.at(path.row));
        // Only row 0 gets a detail text. The empty details of rows 1 and 2 are expected to read as
        // invisible.
        cell->detailTextLabel().setText(path.row == 0 ? "3 online" : "");
        // Tag 7 marks the switch, so a reused cell does not get a second one, and the test can
        // find it with viewWithTag.
        if (path.row == 1 && cell->viewWithTag(7) == nullptr) {
            auto toggle = std::make_shared<Switch>(Rect{221, 11, 79, 27});
            toggle->setTag(7);
            toggle->setOn(true);
            cell->addSubview(toggle);
        }
        return cell;
    }
};

// A table reads as a list whose items are its rows, top to bottom, each named by its texts;
// a switch in a row is named by the row's title.
TEST_F(Readers, ATableIsAListOfItsRowsNamedByTheirTexts) {
    SettingsRows rows;
    top->setExtendsUnderTopBar(false);
    auto table = addTo<TableView>(screen(), {0, 0, 320, 500});
    table->setDataSource(&rows);
    table->setDelegate(&rows);
    table->reloadData();

    QAccessibleInterface* list = readerOf(*table);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    const std::vector<std::string> names{"List of Devices, 3 online", "Auto Update", "Videos"};
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* item = list->child(row);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(nameOf(item), names[row]);
        // The list's child and the cell's own reader must be the same interface, so a reader gets
        // one object whichever way it reaches the row.
        EXPECT_EQ(item, readerOf(*table->cellForRowAtIndexPath({0, row})));
        EXPECT_EQ(item->parent(), list);
        // parent and indexOfChild must agree with child(row), so a reader can walk the tree up as
        // well as down.
        EXPECT_EQ(list->indexOfChild(item), row);
    }
    // A row's detail without text is nothing to read.
    EXPECT_FALSE(
        readerOf(table->cellForRowAtIndexPath({0, 0})->detailTextLabel())->state().invisible);
    EXPECT_TRUE(
        readerOf(table->cellForRowAtIndexPath({0, 1})->detailTextLabel())->state().invisible);
    auto* toggle = dynamic_cast<Switch*>(table->cellForRowAtIndexPath({0, 1})->viewWithTag(7));
    ASSERT_NE(toggle, nullptr);
    QAccessibleInterface* toggleReader = readerOf(*toggle);
    EXPECT_EQ(toggleReader->role(), QAccessible::CheckBox);
    EXPECT_EQ(nameOf(toggleReader), "Auto Update");
    EXPECT_TRUE(toggleReader->state().checked);
}

// The bar: its title a heading, the back button named by the screen it goes back to, an
// icon's button by what it does.
TEST_F(Readers, TheBarReadsItsTitleAsAHeadingBeforeItsButtons) {
    // Adds a Refresh button. The bar is expected to carry a Menu button besides, which this test
    // does not add.
    top->navigationItem().setRightBarButtonItems(
        {std::make_shared<BarButtonItem>(BarButtonSystemItem::Refresh, [] {})});
    host.syncNow();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&host);
    // The bar is found as a reader finds it: the tool bar among the window's descendants.
    std::function<QAccessibleInterface*(QAccessibleInterface*)> findBar =
        [&](QAccessibleInterface* at) -> QAccessibleInterface* {
        if (at->role() == QAccessible::ToolBar && !at->state().invisible)
            return at;
        for (int i = 0; i < at->childCount(); ++i) {
            if (QAccessibleInterface* child = at->child(i))
                if (QAccessibleInterface* found = findBar(child))
                    return found;
        }
        return nullptr;
    };
    QAccessibleInterface* bar = findBar(window);
    ASSERT_NE(bar, nullptr);
    QAccessibleInterface* title = bar->child(0);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    EXPECT_EQ(nameOf(title), "Devices");
    EXPECT_EQ(title->parent(), bar);
    EXPECT_EQ(bar->indexOfChild(title), 0);

    std::vector<std::string> buttons;
    // Starts at 1 because child 0 is the title. Hidden children and anything other than buttons
    // are skipped.
    for (int i = 1; i < bar->childCount(); ++i) {
        QAccessibleInterface* child = bar->child(i);
        if (child != nullptr && !child->state().invisible && child->role() == QAccessible::Button)
            buttons.push_back(nameOf(child));
    }
    // Sorted because only which buttons are there is checked, not their order.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (std::vector<std::string>{"Menu", "Refresh"}));
}

// An alert reads as its title and message, with its buttons inside; the next alert, which
// takes its place at once, reads as its own.
TEST_F(Readers, AnAlertReadsAsItsTextsWithItsButtonsInside) {
    // Two alerts are shown in a row. The first must be the one read, and the second comes up only
    // once it is dismissed.
    AlertView::show(std::make_shared<AlertView>("Delete?", "All clips go.", nullptr, "Cancel",
                                                std::vector<std::string>{"Delete"}));
    AlertView::show(std::make_shared<AlertView>("Signed out", "", nullptr, "OK"));
    host.syncNow();
    ASSERT_NE(host.alertOverlay(), nullptr);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(host.alertOverlay());
    EXPECT_EQ(reader->role(), QAccessible::AlertMessage);
    EXPECT_TRUE(reader->state().modal);
    EXPECT_EQ(nameOf(reader), "Delete?, All clips go.");
    std::vector<std::string> buttons;
    for (int i = 0; i < reader->childCount(); ++i) {
        QAccessibleInterface* child = reader->child(i);
        if (child != nullptr && !child->state().invisible) {
            EXPECT_EQ(child->role(), QAccessible::Button);
            buttons.push_back(nameOf(child));
        }
    }
    // The cancel button comes first, before the other buttons in their given order.
    EXPECT_EQ(buttons, (std::vector<std::string>{"Cancel", "Delete"}));

    // Dismissing with index 0 brings up the second alert. The test expects the same reader
    // interface to read its texts.
    window().visibleAlert()->dismissWithClickedButtonIndex(0);
    host.syncNow();
    // With an empty message, the name is the title alone, with no ", " added.
    EXPECT_EQ(nameOf(reader), "Signed out");
}

// A progress overlay reads as its label and details, and is busy while its spinner turns.
TEST_F(Readers, AProgressOverlayReadsAsItsTexts) {
    auto hud = ProgressHUD::showHUDAddedTo(screen(), false);
    hud->setLabelText("Loading");
    hud->setDetailsLabelText("3 devices");
    QAccessibleInterface* reader = readerOf(*hud);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::AlertMessage);
    // The label and the details are joined with ", " into one name.
    EXPECT_EQ(nameOf(reader), "Loading, 3 devices");
    EXPECT_TRUE(reader->state().busy);

    // Text mode is expected to show no spinner, so the overlay stops being busy. The empty details
    // drop out of the name.
    hud->setMode(ProgressHUDMode::Text);
    hud->setLabelText("Recording ready");
    hud->setDetailsLabelText("");
    host.syncNow();
    EXPECT_EQ(nameOf(reader), "Recording ready");
    EXPECT_FALSE(reader->state().busy);
}

}  // namespace
}  // namespace host_testing
