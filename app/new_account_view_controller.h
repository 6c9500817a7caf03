/*
 * Declares the registration controller, which is at once the delegate of the text entries and the
 * picker and the client of its single request slot. The outlet pointers are null until viewDidLoad
 * finds them, so no handler that touches them may run earlier. currentEditfld and formSize_ are
 * the state shared between the editing callbacks, closeKeyboard and the content-size clamping.
 */
#pragma once
// The registration screen: a form sent as createUsername.php; a success pops back to the
// login screen with the "Success" alert left showing.

#include <array>
#include <string>

#include "platform/ui/picker_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"
#include "service/request_slot.h"

class NewAccountViewController : public platform::ui::ViewController,
                                 public platform::ui::TextFieldDelegate,
                                 public platform::ui::PickerViewDataSource,
                                 public platform::ui::PickerViewDelegate,
                                 public service::RequestSlotClient {
  public:
    explicit NewAccountViewController(std::string nibName);
    std::string screenName() const override { return "NewAccountViewController"; }

    void viewDidLoad() override;

    void createAccountClicked();
    void genderBtnClicked();
    void doneBtnClicked();
    void parseRegisterResponse(const std::string& text);

    void textFieldDidBeginEditing(platform::ui::TextField& field) override;
    // This is not an override: textFieldDidBeginEditing reaches it when the entry is the address
    // TextView.
    void textViewDidBeginEditing(platform::ui::TextView& textView);
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    bool textFieldShouldReturn(platform::ui::TextField& field) override;

    // There is one column, so the component index passed to the other picker methods is ignored.
    int numberOfComponentsInPickerView(platform::ui::PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(platform::ui::PickerView&, int) override;
    std::string pickerViewTitleForRow(platform::ui::PickerView&, int row, int) override;
    void pickerViewDidSelectRow(platform::ui::PickerView&, int row, int) override;

    // The array order sets the picker rows, and its size is the row count.
    static constexpr std::array<const char*, 2> pickerData{"M", "F"};

    platform::ui::TextField* nameTF = nullptr;
    platform::ui::TextField* countryTF = nullptr;
    platform::ui::TextField* areaTF = nullptr;
    platform::ui::TextView* addressTxtVw = nullptr;
    platform::ui::TextField* phoneTF = nullptr;
    platform::ui::Button* genderBtn = nullptr;
    platform::ui::TextField* emailTF = nullptr;
    platform::ui::TextField* passwordTF = nullptr;
    platform::ui::TextField* newsLetterTF = nullptr;
    platform::ui::Button* createAccountBtn = nullptr;
    platform::ui::ScrollView* newAccountScrollView = nullptr;
    platform::ui::View* gPickerVw = nullptr;
    platform::ui::PickerView* genderPickerView = nullptr;
    platform::ui::Button* doneBtn = nullptr;
    // The entry being edited, or the one edited last.
    platform::ui::TextField* currentEditfld = nullptr;

  private:
    void requestDidFinish(service::RequestSlot& slot, const std::string& text,
                          platform::URLConnection& connection) override;
    void requestDidFail(service::RequestSlot& slot, const platform::URLError& error,
                        platform::URLConnection& connection) override;
    void closeKeyboard();
    void moveGenderPanel(bool shown);
    // Sets the scroll view's content size, never smaller than the form.
    void setContentSize(platform::ui::Size size);

    // Bound to this controller's scope; its answers arrive at requestDidFinish and requestDidFail.
    service::RequestSlot urlConnection{*this, scope()};
    // The form's own size, as the layout made it.
    platform::ui::Size formSize_;
};
