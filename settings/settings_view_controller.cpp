/*
 * Runs the settings screen's table of five rows: four switches bound through member pointers to
 * the session record's stored booleans, and row 2, the default device, which on tap asks the
 * service for the account's devices. A toggle writes its value straight into
 * SessionRecord::current() and saves the settings at once. The device answer comes back through
 * requestDidFinish to parseDevicesResponse: a single device becomes the default directly, while
 * several open the device picker after a short delay, and the pick returns through deviceChosen.
 * Signing out empties the stored password and pops the navigation stack to its root.
 */
#include "settings/settings_view_controller.h"

#include "platform/environment.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/ui/navigation_controller.h"
#include "service/endpoints.h"
#include "service/request_start.h"
#include "service/service_settings.h"
#include "service/status_words.h"
#include "service/url_masking.h"
#include "session/session_record.h"

using namespace platform::ui;

namespace {

// Must stay the row that switchRow leaves without an entry, or a switch row would start a device
// request.
constexpr int kDefaultDeviceRow = 2;
// Passed as `cams` to the device-list request when the default-device row is tapped.
constexpr int kDefaultDeviceCams = 4;
// Used both as the row height and for the frame a new cell gets, so the switch's vertical
// placement matches the row.
constexpr double kRowHeight = 50;
// Seconds between ending the progress overlay and showing the picker when the answer lists several
// devices.
constexpr double kPickerDelay = 0.3;
// Found again on a reused cell, which must not keep another row's switch.
constexpr int kSwitchTag = 7101;

// One switch row: its label, the switch's identifier, the record's boolean it shows and sets, and
// the handler its switch calls.
struct SwitchRow {
    const char* text;
    const char* identifier;
    bool SessionRecord::*setting;
    void (SettingsViewController::*toggled)(Switch&);
};

// Rows 0, 1, 3 and 4; row 2 is the default device.
const SwitchRow* switchRow(int row) {
    // Entries are in row order without row 2, so entry index and row number differ from row 3 on.
    static const SwitchRow rows[] = {
        {"Auto Update", "autoUpdateSwitch", &SessionRecord::isAutoUpdate,
         &SettingsViewController::autoUpdateToggled},
        {"Push Notifications", "pushNotificationsSwitch", &SessionRecord::isPushNotif,
         &SettingsViewController::pNotificationsToggled},
        {"Auto login", "autoLoginSwitch", &SessionRecord::isAutoLogin,
         &SettingsViewController::pAutoLoginToggled},
        {"Smooth live view", "smoothLiveViewSwitch", &SessionRecord::isSmoothLiveView,
         &SettingsViewController::smoothLiveViewToggled},
    };
    // Maps a row to its entry, e.g. row 3 gives rows[2] ("Auto login"); row 2, and any row outside
    // 0 to 4, gives nullptr, which the cell code treats as the default-device row.
    switch (row) {
        case 0:
            return &rows[0];
        case 1:
            return &rows[1];
        case 3:
            return &rows[2];
        case 4:
            return &rows[3];
        default:
            return nullptr;
    }
}

// Each toggle is saved at once: the member pointer selects which boolean of the running record
// takes the switch's state before saveSettings runs.
void store(bool SessionRecord::*setting, const Switch& sender) {
    auto* record = SessionRecord::current();
    record->*setting = sender.isOn();
    record->saveSettings();
}

}  // namespace

SettingsViewController::SettingsViewController(std::string nibName)
    : ViewController(std::move(nibName)) {}

void SettingsViewController::viewDidLoad() {
    settingsTBVw = view().find<TableView>("settingsTBVw");
    settingsTBVw->setBackgroundColor(Color::clear());
    settingsTBVw->setDelegate(this);
    settingsTBVw->setDataSource(this);
    devices_picker = view().find<PickerView>("devices_picker");
    // choice_ only learns of the picker when the nib has one.
    if (devices_picker != nullptr)
        choice_.attach(*devices_picker, view().findById("devicesPickerPanel"));
    auto signOut = std::make_shared<BarButtonItem>("Sign out", BarButtonItemStyle::Plain,
                                                   [this] { moveToLoginPage(); });
    signOut->identifier = "signOutBtn";
    navigationItem().setRightBarButtonItems({signOut});
    setTitle("Settings");
    setExtendsUnderTopBar(false);
    settingsTBVw->reloadData();
}

int SettingsViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return 5;
}

std::shared_ptr<TableViewCell> SettingsViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, IndexPath indexPath) {
    static const std::string kCellIdentifier = "CellIdentifier";
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
    cell->textLabel().setBackgroundColor(Color::clear());
    // Done before either branch, so a reused cell that lands on the default-device row also loses
    // its old switch.
    if (View* old = cell->viewWithTag(kSwitchTag))
        old->removeFromSuperview();

    const SwitchRow* row = switchRow(indexPath.row);
    // The default-device row keeps Default selection, since tapping it is what starts the device
    // request.
    if (row == nullptr) {
        cell->textLabel().setText(
            platform::format("Default Device: %@", SessionRecord::current()->getDefautDeviceID()));
        cell->setSelectionStyle(SelectionStyle::Default);
        return cell;
    }
    cell->textLabel().setText(row->text);
    // Switch rows cannot be selected; only their switch reacts.
    cell->setSelectionStyle(SelectionStyle::None);
    // A new cell is not placed yet: it takes the table's width, as it will once placed.
    const double width = tableView.bounds().width;
    cell->setFrame(Rect{0, 0, width, kRowHeight});
    // The switch is 79 wide and ends 20 points from the right edge; y 11.5 plus half of 27 is 25,
    // the middle of a 50-point row. With width 320 it sits at x 221.
    auto toggle = std::make_shared<Switch>(Rect{width - 99, 11.5, 79, 27});
    toggle->setTag(kSwitchTag);
    toggle->setIdentifier(row->identifier);
    // Keeps the switch against the right edge if the cell is resized later.
    toggle->setAutoresizingMask(kFlexibleLeftMargin);
    toggle->setOn(SessionRecord::current()->*(row->setting));
    // Captures the switch by raw pointer rather than its shared pointer, so the switch does not
    // hold a reference to itself through its own action.
    toggle->setAction(
        [this, toggled = row->toggled, raw = toggle.get()] { (this->*toggled)(*raw); });
    cell->addSubview(toggle);
    return cell;
}

double SettingsViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
    return kRowHeight;
}

void SettingsViewController::tableViewDidSelectRowAtIndexPath(TableView& tableView,
                                                              IndexPath indexPath) {
    if (indexPath.row != kDefaultDeviceRow)
        return;
    // Deselected only after the request was attempted; the row's text changes only when an answer
    // sets a new default.
    selectDevice(kDefaultDeviceCams);
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void SettingsViewController::autoUpdateToggled(Switch& sender) {
    store(&SessionRecord::isAutoUpdate, sender);
}

void SettingsViewController::pNotificationsToggled(Switch& sender) {
    store(&SessionRecord::isPushNotif, sender);
}

void SettingsViewController::pAutoLoginToggled(Switch& sender) {
    store(&SessionRecord::isAutoLogin, sender);
}

void SettingsViewController::smoothLiveViewToggled(Switch& sender) {
    store(&SessionRecord::isSmoothLiveView, sender);
}

void SettingsViewController::selectDevice(int cams) {
    if (!service::mayStartRequest(view(), HUD))
        return;
    const std::string path = service::endpoints::listDevices(
        SessionRecord::current()->credentials(), platform::env().device.identifierForVendor, cams);
    // The answer arrives through requestDidFinish or requestDidFail, which end the progress
    // overlay.
    service::logRequestURL("RequestSreamingVideo Url=%@", service::requestURL(path));
    urlConnection.send(path);
}

void SettingsViewController::parseDevicesResponse(const std::string& text) {
    platform::logf("the Devices response is %@", text);
    // Only Success goes on to parse; each other status ends the overlay, with its own message or
    // none, and leaves devicesArr as it was.
    switch (service::successAlreadyOrError(text)) {
        case service::Status::Success:
            break;
        case service::Status::Already:
            HUD.endProgressWithMessage("Handling previous request");
            return;
        case service::Status::Error:
            HUD.endProgressWithMessage("Error requesting a stream!");
            return;
        case service::Status::None:
            HUD.endProgress();
            return;
    }
    // devicesArr is replaced by each successful answer, so the picker's rows always follow the
    // latest list.
    parseDataWithDict(XMLParser().parseXML(text, "device"));
    if (devicesArr.empty()) {
        HUD.endProgressWithMessage("No devices information found!");
        return;
    }
    HUD.endProgress();
    if (devicesArr.size() == 1) {
        // A device without a serial number sets an empty default.
        SessionRecord::current()->setBBBKID(devicesArr.front()->serialNo.value_or(""));
        settingsTBVw->reloadData();
        return;
    }
    // Several devices: the user picks one through choice_, which calls deviceChosen.
    scope().performAfter(kPickerDelay, [this] { showDevicesList(); });
}

void SettingsViewController::parseDataWithDict(const XMLResult& result) {
    devicesArr = devicesWithBaseFields(result);
}

void SettingsViewController::showDevicesList() {
    choice_.show();
}

void SettingsViewController::deviceChosen(int row) {
    // A row outside the current list, such as -1, or 3 with three devices, changes nothing.
    if (row < 0 || row >= static_cast<int>(devicesArr.size()))
        return;
    SessionRecord::current()->setBBBKID(devicesArr[row]->serialNo.value_or(""));
    settingsTBVw->reloadData();
}

void SettingsViewController::moveToLoginPage() {
    auto* record = SessionRecord::current();
    // The password becomes an empty string, not absent, and is saved before the screen leaves.
    record->loggedPassword = "";
    record->saveSettings();
    navigationController()->popToRootViewControllerAnimated(true);
}

void SettingsViewController::requestDidFinish(service::RequestSlot&, const std::string& text,
                                              platform::URLConnection&) {
    parseDevicesResponse(text);
}

void SettingsViewController::requestDidFail(service::RequestSlot&, const platform::URLError&,
                                            platform::URLConnection&) {
    platform::log("error3");
    // Any failure ends the overlay with the same message; devicesArr keeps its last list.
    HUD.endProgressWithMessage("Request Error");
}
