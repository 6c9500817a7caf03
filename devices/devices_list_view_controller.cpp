/*
 * Shows the account's devices in a table. viewDidLoad starts the spinner and sends one list
 * request with the session's credentials, and the request slot answers through requestDidFinish or
 * requestDidFail. A successful answer is parsed into Device records in devicesArr. Only then does
 * the controller become the table's delegate and data source and reload the table. The table
 * callbacks read devicesArr alone, and a chosen row pushes a map screen that holds the same Device
 * pointer as the list.
 */
#include "devices/devices_list_view_controller.h"

#include "devices/i_map_view_controller.h"
#include "platform/log.h"
#include "platform/ui/navigation_controller.h"
#include "service/endpoints.h"
#include "service/messages.h"
#include "service/status_words.h"
#include "session/session_record.h"

using namespace platform::ui;

DevicesListViewController::DevicesListViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {}

void DevicesListViewController::viewDidLoad() {
    // The table comes from the loaded view and is not owned here; until this line the pointer is
    // null.
    devicesTBVw = view().find<TableView>("devicesTBVw");
    setTitle("Device List");
    devicesTBVw->setBackgroundColor(Color::clear());
    setExtendsUnderTopBar(false);

    // The spinner sits between two fixed spaces on the right of the bar and hides itself once it
    // is stopped.
    activityIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White,
                                                                Rect{0, 0, 40, 40});
    activityIndicator->setHidesWhenStopped(true);
    navigationItem().setRightBarButtonItems({BarButtonItem::fixedSpace(),
                                             std::make_shared<BarButtonItem>(activityIndicator),
                                             BarButtonItem::fixedSpace()});
    activityIndicator->startAnimating();

    // Sent after the spinner starts, so the spinner already turns while the answer is awaited.
    urlConnection.send(service::endpoints::listDevices(SessionRecord::current()->credentials()));
}

void DevicesListViewController::requestDidFinish(service::RequestSlot&, const std::string& text,
                                                 platform::URLConnection&) {
    // The whole answer text goes to parsing; the slot and the connection are not used.
    parseLoginResponse(text);
}

void DevicesListViewController::requestDidFail(service::RequestSlot&,
                                               const platform::URLError& error,
                                               platform::URLConnection&) {
    platform::log("error");
    activityIndicator->stopAnimating();
    service::showAlert("Error", error.localizedDescription);
}

void DevicesListViewController::parseLoginResponse(const std::string& text) {
    // Only Success and Error lead anywhere; any other status leaves the list and the spinner as
    // they are.
    switch (service::successOrError(text)) {
        case service::Status::Success:
            // Each "device" element of the answer becomes one Device and so one row, in answer
            // order.
            parseDataWithDict(XMLParser().parseXML(text, "device"));
            break;
        case service::Status::Error:
            service::showAlert("Error", "No account available with given details");
            activityIndicator->stopAnimating();
            break;
        default:
            break;
    }
}

void DevicesListViewController::parseDataWithDict(const XMLResult& result) {
    std::vector<std::shared_ptr<Device>> devices;
    devices.reserve(result.values.size());
    for (const XMLRecord& record : result.values) {
        auto device = std::make_shared<Device>();
        device->readForList(record);
        devices.push_back(std::move(device));
    }
    devicesArr = std::move(devices);
    // Setting the delegate and data source here, not in viewDidLoad, keeps the table from asking
    // for rows before any answer has arrived.
    devicesTBVw->setDelegate(this);
    devicesTBVw->setDataSource(this);
    devicesTBVw->reloadData();
    activityIndicator->stopAnimating();
}

int DevicesListViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(devicesArr.size());
}

std::shared_ptr<TableViewCell> DevicesListViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, IndexPath indexPath) {
    static const std::string kCellIdentifier = "CellIdentifier";
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, kCellIdentifier);
    // The row count comes from devicesArr.size(), so the row index is within the array here.
    const Device& device = *devicesArr[indexPath.row];
    // A device without a title shows an empty first line.
    cell->textLabel().setText(device.title.value_or(""));
    cell->detailTextLabel().setText(device.lastSeen);
    cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    return cell;
}

double DevicesListViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
    return 50;
}

void DevicesListViewController::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath indexPath) {
    // A row outside devicesArr opens nothing.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(devicesArr.size()))
        return;
    auto map = std::make_shared<iMapViewController>("iMapViewController");
    // The Device is shared, not copied, so location answers on the map update the record this list
    // shows.
    map->setSelectedDevice(devicesArr[indexPath.row]);
    navigationController()->pushViewController(map, true);
}
