/*
 * Builds a small app on the headless runtime for the automation tests. SampleScreenTest makes a
 * window whose navigation controller starts at a menu screen and pushes the form screen onto it
 * without animation. FormViewController builds its views in loadView and serves its table from
 * rows. Each reaction to user input, from buttons, the bar item, table rows, the password field's
 * return, alerts, pickers and the added switch, appends a line to the one Effects vector the
 * fixture owns. The helpers add a picker, a switch in the Gamma row and alerts on top of that
 * screen.
 */
#pragma once
// A small hand-built app for the driver's tests: a navigation stack with a menu and a
// form screen (label, fields, buttons, an image, a two-section table), on the headless
// runtime. What the user's input reaches is written to `effects`.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_runtime.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/switch_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/window.h"

namespace automation_test {

using namespace platform::ui;
using Effects = std::vector<std::string>;

// Creates a T with the given frame and identifier (empty when none is given), adds it under parent
// and returns it so the caller can set it up further.
template <class T>
std::shared_ptr<T> addTo(View& parent, Rect frame, std::string identifier = "") {
    auto view = std::make_shared<T>(frame);
    view->setIdentifier(std::move(identifier));
    parent.addSubview(view);
    return view;
}

// A one-column picker over `titles`; a choice is written to `effects`.
class ListPicker : public PickerView, public PickerViewDataSource, public PickerViewDelegate {
  public:
    // The picker is its own data source and delegate, with one fixed frame and the identifier
    // "genderPickerView" whatever its titles.
    ListPicker(std::vector<std::string> titles, Effects& effects)
        : PickerView(Rect{0, 400, 320, 160}), titles_(std::move(titles)), effects_(effects) {
        setIdentifier("genderPickerView");
        setDataSource(this);
        setDelegate(this);
    }
    int numberOfComponentsInPickerView(PickerView&) override { return 1; }
    // No titles give zero rows.
    int pickerViewNumberOfRowsInComponent(PickerView&, int) override {
        return static_cast<int>(titles_.size());
    }
    // The row is not checked against titles_, so it must lie within the row count above.
    std::string pickerViewTitleForRow(PickerView&, int row, int) override { return titles_[row]; }
    void pickerViewDidSelectRow(PickerView&, int row, int) override {
        // Choosing row 1 in a picker over M and F records "pick F".
        effects_.push_back("pick " + titles_[row]);
    }

  private:
    std::vector<std::string> titles_;
    // Held by reference, so the Effects vector must outlive the picker.
    Effects& effects_;
};

class MenuViewController : public ViewController {
  public:
    // This title is what the pushed form shows on its back item, "< Main Menu".
    MenuViewController() : ViewController("MainMenuViewController") { setTitle("Main Menu"); }
    // The dump prints this name on its screen line.
    std::string screenName() const override { return "MainMenuViewController"; }
};

class FormViewController : public ViewController,
                           public TableViewDataSource,
                           public TableViewDelegate,
                           public TextFieldDelegate,
                           public AlertViewDelegate {
  public:
    explicit FormViewController(Effects& effects) : ViewController("Form"), effects_(effects) {
        setTitle("Sign In");
        auto refresh = std::make_shared<BarButtonItem>();
        // A system refresh item on the right of the bar; a tap records "item refresh".
        refresh->systemItem = BarButtonSystemItem::Refresh;
        refresh->identifier = "refreshBtn";
        refresh->action = [this] { effects_.push_back("item refresh"); };
        navigationItem().setRightBarButtonItems({refresh});
    }
    std::string screenName() const override { return "FormViewController"; }

    // Section 0 uses detail cells, section 1 plain ones; only 3 rows fit the table.
    std::vector<std::vector<std::pair<std::string, std::string>>> rows = {
        {{"Alpha", "online"}, {"Beta", ""}}, {{"Gamma", "ignored"}, {"Delta", ""}}};

    // Views are laid out top to bottom in a 320 by 568 root. Several are there to be left out of
    // the dump: an empty label, a hidden label, a button with alpha 0 and a nameless empty image.
    std::shared_ptr<View> loadView() override {
        auto root = std::make_shared<View>(Rect{0, 0, 320, 568});
        addTo<Label>(*root, {0, 0, 320, 20})->setText("Welcome");
        addTo<Label>(*root, {0, 20, 320, 20});  // empty: left out
        auto hidden = addTo<Label>(*root, {0, 20, 320, 20});
        hidden->setText("Hidden text");
        hidden->setHidden(true);
        auto user = addTo<TextField>(*root, {0, 40, 320, 30}, "userNameTxtFld");
        user->setText("anna");
        auto password = addTo<TextField>(*root, {0, 70, 320, 30}, "passwordTxtFld");
        password->setSecureTextEntry(true);
        password->setText("pässword");
        password->setDelegate(this);
        auto login = addTo<Button>(*root, {0, 100, 100, 30}, "loginBtn");
        login->setTitle("Login");
        login->setAction([this] { effects_.push_back("button Login"); });
        auto info = addTo<Button>(*root, {100, 100, 30, 30}, "infoBtn");
        info->setImageName("info");
        info->setAction([this] { effects_.push_back("button info"); });
        auto faded = addTo<Button>(*root, {130, 100, 30, 30});
        faded->setTitle("Faded");
        faded->setAlpha(0);
        auto box = addTo<View>(*root, {0, 130, 320, 70});
        auto logo = addTo<ImageView>(*box, {0, 0, 100, 50}, "logo");
        logo->setImageName("brand_logo");
        logo->setImageSize({100, 50});
        addTo<ImageView>(*box, {0, 50, 10, 10});  // decorative, nameless and empty: left out
        // A table 132 points high, which fits 3 of its rows; it is kept in table for the tests,
        // with the form as data source and delegate.
        table = addTo<TableView>(*root, {0, 200, 320, 132}, "devicesTBVw");
        table->setDataSource(this);
        table->setDelegate(this);
        return root;
    }

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(rows.size()); }
    int tableViewNumberOfRowsInSection(TableView&, int section) override {
        return static_cast<int>(rows[section].size());
    }
    // Section 0 gets Value1 cells under "detail" and section 1 gets Default cells under "plain". A
    // dequeued cell is reused only under the same identifier, and both texts are set every time,
    // so a reused cell shows its current row. Gamma's detail "ignored" has no place in a Default
    // cell.
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& t,
                                                                  IndexPath path) override {
        const auto style =
            path.section == 0 ? TableViewCellStyle::Value1 : TableViewCellStyle::Default;
        const std::string reuse = path.section == 0 ? "detail" : "plain";
        auto cell = t.dequeueReusableCellWithIdentifier(reuse);
        if (!cell)
            cell = std::make_shared<TableViewCell>(style, reuse);
        cell->textLabel().setText(rows[path.section][path.row].first);
        cell->detailTextLabel().setText(rows[path.section][path.row].second);
        return cell;
    }
    // Records the section and row, e.g. "row 1.0" for Gamma.
    void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath path) override {
        effects_.push_back("row " + std::to_string(path.section) + "." + std::to_string(path.row));
    }
    // Only the password field has this delegate, so a return records "return passwordTxtFld".
    bool textFieldShouldReturn(TextField& field) override {
        effects_.push_back("return " + field.identifier());
        return true;
    }
    void alertViewClickedButtonAtIndex(AlertView& alert, int index) override {
        // OK is the cancel button, so a tap on it records e.g. "alert Error 0".
        effects_.push_back("alert " + alert.title() + " " + std::to_string(index));
    }

    // Null until the form's view is loaded.
    std::shared_ptr<TableView> table;

  private:
    Effects& effects_;
};

// The window shows the menu with the form pushed on it.
class SampleScreenTest : public ::testing::Test {
  public:  // for the case tables' setup functions
    // The menu is the root and the form is pushed onto it, so the form is the screen on top, with
    // a back item for the menu.
    SampleScreenTest() {
        navigation = std::make_shared<NavigationController>(std::make_shared<MenuViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        form = std::make_shared<FormViewController>(effects);
        navigation->pushViewController(form, false);
    }

    std::shared_ptr<ListPicker> addPicker(std::vector<std::string> titles) {
        auto picker = std::make_shared<ListPicker>(std::move(titles), effects);
        // Added to the form's root view at y 400, below the table.
        form->view().addSubview(picker);
        return picker;
    }

    // A switch "gammaSwitch" in the row "Gamma"; a toggle is written to `effects`.
    std::shared_ptr<Switch> addSwitchToGamma() {
        // Gamma is section 1, row 0, the third row shown, so its cell is on the screen without
        // scrolling.
        auto* cell = form->table->cellForRowAtIndexPath({1, 0});
        auto toggle = addTo<Switch>(*cell, {221, 11.5, 79, 27}, "gammaSwitch");
        // Captures the raw pointer rather than toggle itself, so the stored action does not keep
        // its own switch alive; a toggle to on records "switch on".
        toggle->setAction([this, raw = toggle.get()] {
            effects.push_back(std::string("switch ") + (raw->isOn() ? "on" : "off"));
        });
        return toggle;
    }

    std::shared_ptr<AlertView> showAlert(std::string title, std::string message,
                                         std::vector<std::string> others = {}) {
        // The form is the delegate, with "OK" as cancel and the others after it; show queues the
        // alert, and only the first alert in the queue is up.
        auto alert = std::make_shared<AlertView>(std::move(title), std::move(message), form.get(),
                                                 "OK", std::move(others));
        AlertView::show(alert);
        return alert;
    }

    // Declared first, so the runtime is built before, and destroyed after, every UI object of the
    // fixture.
    platform::headless::HeadlessRuntime runtime;
    Effects effects;
    std::shared_ptr<Window> window = std::make_shared<Window>(Rect{0, 0, 320, 568});
    std::shared_ptr<NavigationController> navigation;
    std::shared_ptr<FormViewController> form;
};

}  // namespace automation_test
