/*
 * Runs the registration form. viewDidLoad binds the controls and wires the buttons and delegates;
 * createAccountClicked checks the entries and sends one createUsername request, whose answer
 * reaches parseRegisterResponse through requestDidFinish. On phones, the editing callbacks scroll
 * the form and grow its content size around the focused entry; tablets skip that scrolling. The
 * gender choice sits in a panel that moveGenderPanel moves into or out of view, and the picker
 * writes its choice into genderBtn's title, which is what the form sends.
 */
#include "app/new_account_view_controller.h"

#include <algorithm>

#include "platform/environment.h"
#include "platform/log.h"
#include "platform/ui/navigation_controller.h"
#include "service/endpoints.h"
#include "service/messages.h"
#include "service/status_words.h"

using namespace platform::ui;

namespace {

// Every layout branch in this file keys on this idiom check rather than on the screen width.
bool isTablet() {
    return platform::env().device.userInterfaceIdiom == platform::UserInterfaceIdiom::Pad;
}

// A phone whose screen height is exactly 568 takes the larger offsets below; any other phone
// height takes the smaller ones.
bool isTallPhone() {
    return !isTablet() && platform::env().device.screenHeight == 568;
}

}  // namespace

NewAccountViewController::NewAccountViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {
    setTitle("New Account");
}

void NewAccountViewController::viewDidLoad() {
    auto& root = view();
    nameTF = root.find<TextField>("nameTF");
    countryTF = root.find<TextField>("countryTF");
    areaTF = root.find<TextField>("areaTF");
    addressTxtVw = root.find<TextView>("addressTxtVw");
    phoneTF = root.find<TextField>("phoneTF");
    genderBtn = root.find<Button>("genderBtn");
    emailTF = root.find<TextField>("emailTF");
    passwordTF = root.find<TextField>("passwordTF");
    newsLetterTF = root.find<TextField>("newsLetterTF");
    createAccountBtn = root.find<Button>("createAccountBtn");
    newAccountScrollView = root.find<ScrollView>("newAccountScrollView");
    gPickerVw = root.findById("gPickerVw");
    genderPickerView = root.find<PickerView>("genderPickerView");
    doneBtn = root.find<Button>("doneBtn");

    // The address view goes through a cast so it can share the delegate; its begin-editing call is
    // sent on to textViewDidBeginEditing by the dynamic_cast there.
    for (TextField* entry : {nameTF, countryTF, areaTF, static_cast<TextField*>(addressTxtVw),
                             phoneTF, emailTF, passwordTF, newsLetterTF})
        entry->setDelegate(this);
    addressTxtVw->setCornerRadius(8);
    genderPickerView->setDataSource(this);
    genderPickerView->setDelegate(this);
    // This is read once at load, before any editing grows the content, so setContentSize always
    // clamps to the form as laid out.
    formSize_ = newAccountScrollView->contentSize();
    // Tapping empty space in the scroll view ends editing of whichever entry is current.
    newAccountScrollView->setBackgroundTapAction([this] { closeKeyboard(); });
    createAccountBtn->setAction([this] { createAccountClicked(); });
    genderBtn->setAction([this] { genderBtnClicked(); });
    doneBtn->setAction([this] { doneBtnClicked(); });
}

void NewAccountViewController::closeKeyboard() {
    if (currentEditfld != nullptr)
        currentEditfld->resignFirstResponder();
}

void NewAccountViewController::setContentSize(Size size) {
    // The form is taller than a phone's view: the view's size alone would cut it off.
    newAccountScrollView->setContentSize(
        Size{std::max(size.width, formSize_.width), std::max(size.height, formSize_.height)});
}

void NewAccountViewController::createAccountClicked() {
    closeKeyboard();
    service::endpoints::Registration form{
        nameTF->text(),       countryTF->text(),  areaTF->text(),
        addressTxtVw->text(), phoneTF->text(),    genderBtn->title(),
        emailTF->text(),      passwordTF->text(), newsLetterTF->text()};
    const bool anyEmpty = form.name.empty() || form.country.empty() || form.area.empty() ||
                          form.adress.empty() || form.phone.empty() || form.email.empty() ||
                          form.password.empty() || form.newsletter.empty();
    if (anyEmpty) {
        service::showAlert("Alert", "Please enter all the details");
    } else if (form.newsletter != "0" && form.newsletter != "1") {
        service::showAlert("Alert", "Please use 0 or 1 for newsletter");
        // This branch puts the keyboard back on the last edited entry and returns before
        // setContentSize, leaving the content size as it was.
        if (currentEditfld != nullptr)
            currentEditfld->becomeFirstResponder();
        return;
    } else if (!service::isInternetAvailable()) {
        service::showAlert("Connection Alert", "Please check internet connection");
    } else {
        urlConnection.send(service::endpoints::createUsername(form));
    }
    // This is reached after the empty-entry, no-connection and sent cases; the content size falls
    // back to the view's size, which is clamped up to the form.
    setContentSize(view().frame().size());
}

void NewAccountViewController::requestDidFinish(service::RequestSlot&, const std::string& text,
                                                platform::URLConnection&) {
    parseRegisterResponse(text);
}

void NewAccountViewController::requestDidFail(service::RequestSlot&, const platform::URLError&,
                                              platform::URLConnection&) {
    // A failed request is only logged: no alert is shown and the form stays as it is.
    platform::log("error");
}

void NewAccountViewController::parseRegisterResponse(const std::string& text) {
    // On success, the screen pops. On error, the whole response text becomes the alert message.
    // Any other status is dropped silently.
    switch (service::successOrError(text)) {
        case service::Status::Success:
            service::showAlert("Success", "Account created successfully");
            navigationController()->popViewControllerAnimated(true);
            break;
        case service::Status::Error:
            service::showAlert("Error", text);
            break;
        default:
            break;
    }
}

// Hidden means the panel's top is at the view's bottom edge. Shown on a tablet means it sits flush
// with the bottom at x 134. On a phone that is not 568 tall, with a view height of 480 and a panel
// height of 260, y is min(177, 220) = 177, then raised to at least the bar height.
void NewAccountViewController::moveGenderPanel(bool shown) {
    const Rect viewFrame = view().frame();
    Rect panel = gPickerVw->frame();
    if (isTablet()) {
        panel.x = 134;
        panel.y = shown ? viewFrame.height - panel.height : viewFrame.height;
    } else {
        // Under the form in a window of the phone's size; in another, centred and as whole as
        // fits, its Done clear of the bar the form lies under.
        panel.x = std::max(0.0, (viewFrame.width - panel.width) / 2);
        const double place = isTallPhone() ? 265 : 177;
        const double top = platform::ui::NavigationController::kBarHeight;
        panel.y = shown ? std::max(top, std::min(place, viewFrame.height - panel.height))
                        : viewFrame.height;
    }
    gPickerVw->setFrame(panel);
}

void NewAccountViewController::genderBtnClicked() {
    closeKeyboard();
    moveGenderPanel(true);
}

void NewAccountViewController::doneBtnClicked() {
    moveGenderPanel(false);
}

void NewAccountViewController::textFieldDidBeginEditing(TextField& field) {
    if (auto* textView = dynamic_cast<TextView*>(&field)) {
        textViewDidBeginEditing(*textView);
        return;
    }
    // The field is recorded before the tablet return, so closeKeyboard works on both idioms.
    currentEditfld = &field;
    if (isTablet())
        return;
    // On phones, an open gender panel is hidden as soon as typing starts.
    doneBtnClicked();
    // An entry with tag 6 keeps the current scroll position and content size.
    if (field.tag() == 6)
        return;
    const bool tall = isTallPhone();
    const double threshold = tall ? 180 : 100;
    const Rect viewFrame = view().frame();
    // The form scrolls only when the entry sits at least the threshold below the visible top. On a
    // 568 phone, an entry at y 400 with offset 0 gives 400 ≥ 180, so the offset becomes 240.
    if (field.frame().y - newAccountScrollView->contentOffset().y >= threshold) {
        newAccountScrollView->setContentOffset(
            Point{viewFrame.x, field.frame().y - (tall ? 160 : 100)}, true);
    }
    // The content grows to the view height plus 160 or 260 on each begin, still never below the
    // form.
    setContentSize(Size{viewFrame.width, viewFrame.height + (tall ? 160 : 260)});
}

void NewAccountViewController::textViewDidBeginEditing(TextView& textView) {
    currentEditfld = &textView;
    if (isTablet())
        return;
    // Unlike text fields, the address view always scrolls, so that it sits 30 or 60 below the
    // visible top.
    newAccountScrollView->setContentOffset(
        Point{view().frame().x, textView.frame().y - (isTallPhone() ? 30 : 60)}, true);
}

void NewAccountViewController::textFieldDidEndEditing(TextField& field) {
    currentEditfld = &field;
}

// This only records the field and returns false; it neither moves focus nor resigns it.
bool NewAccountViewController::textFieldShouldReturn(TextField& field) {
    currentEditfld = &field;
    return false;
}

int NewAccountViewController::pickerViewNumberOfRowsInComponent(PickerView&, int) {
    return static_cast<int>(pickerData.size());
}

std::string NewAccountViewController::pickerViewTitleForRow(PickerView&, int row, int) {
    // The row indexes pickerData directly: 0 gives "M" and 1 gives "F".
    return pickerData[row];
}

void NewAccountViewController::pickerViewDidSelectRow(PickerView&, int row, int) {
    // The chosen letter is kept only as the button's title, which createAccountClicked reads as
    // the gender.
    genderBtn->setTitle(pickerData[row]);
}
