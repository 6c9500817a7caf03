/*
 * Lists the account's alerts and keeps the list current. Each appearance and each tap of the
 * refresh button call callWSForAlerts, which starts the indicator and sends the request through
 * urlConnection. The answer comes back through requestDidFinish or requestDidFail. A successful
 * answer becomes shared Alert records that replace tableData; the table reloads, the indicator
 * stops, and autoUpdateTimer is handed startAutoUpdateTimer, whose ticks run updateAlertList to
 * ask again. The session's isAlertsFirstUpdate flag limits the "Updated" notice to once per visit,
 * and selecting a row pushes a details screen that shares that row's Alert.
 */
#include "alerts/alerts_view_controller.h"

#include "alerts/alert_details_view_controller.h"
#include "platform/format.h"
#include "platform/ui/navigation_controller.h"
#include "service/endpoints.h"
#include "service/messages.h"
#include "service/row_labels.h"
#include "service/service_settings.h"
#include "service/status_words.h"
#include "service/url_masking.h"
#include "session/session_record.h"

using namespace platform::ui;

namespace {

// Tags that tableViewCellForRowAtIndexPath uses to find the four labels of a reused cell.
enum RowTag { kTypeBadge = 4000, kDeviceTitle = 4001, kTime = 4002, kImpactLevel = 4003 };

// The row's four labels, made once per cell.
void addRowLabels(TableViewCell& cell) {
    // The badge sits at the left (x 5), and the three text lines stack beside it at y 5, 25 and
    // 45, ending at 75 within the 80-point row.
    cell.contentView().addSubview(service::rowBadgeLabel({5, 25, 30, 30}, kTypeBadge));
    cell.contentView().addSubview(service::rowTitleLabel({45, 5, 250, 30}, kDeviceTitle));
    cell.contentView().addSubview(service::rowDetailLabel({45, 25, 250, 30}, kTime));
    cell.contentView().addSubview(service::rowDetailLabel({45, 45, 250, 30}, kImpactLevel));
}

}  // namespace

AlertsViewController::AlertsViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {}

void AlertsViewController::viewDidLoad() {
    alertsTBVw = view().find<TableView>("alertsTBVw");
    alertsTBVw->setDelegate(this);
    alertsTBVw->setDataSource(this);
    setExtendsUnderTopBar(false);

    refreshBtn = std::make_shared<BarButtonItem>(BarButtonSystemItem::Refresh,
                                                 [this] { callWSForAlerts(); });
    refreshBtn->identifier = "refreshBtn";
    activityIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::White,
                                                                Rect{0, 0, 40, 40});
    activityIndicator->setHidesWhenStopped(true);
    // Fixed spaces pad the refresh button and the indicator apart on the right of the bar.
    navigationItem().setRightBarButtonItems(
        {BarButtonItem::fixedSpace(), refreshBtn, BarButtonItem::fixedSpace(),
         std::make_shared<BarButtonItem>(activityIndicator), BarButtonItem::fixedSpace()});
    setTitle("Alerts");
}

void AlertsViewController::viewWillAppear(bool) {
    // The screen asks afresh on each appearance; auto updates are armed again from the answer, in
    // parseDataWithDict.
    autoUpdateTimer.screenAppears();
    callWSForAlerts();
}

void AlertsViewController::viewDidDisappear(bool) {
    autoUpdateTimer.screenLeft();
    // Leaves the refresh button enabled for the next visit even if no answer arrived to run
    // startAutoUpdateTimer.
    refreshBtn->setEnabled(true);
    // The next visit says "Updated" again after its first answer.
    SessionRecord::current()->isAlertsFirstUpdate = false;
}

void AlertsViewController::callWSForAlerts() {
    auto* record = SessionRecord::current();
    activityIndicator->startAnimating();
    const std::string path = service::endpoints::listAlerts(record->credentials());
    // Only brands with logsAlertsRequest log the URL; the request is sent either way.
    if (record->brand().logsAlertsRequest)
        service::logRequestURL("list Alerts: %@", service::requestURL(path));
    urlConnection.send(path);
}

void AlertsViewController::requestDidFinish(service::RequestSlot&, const std::string& text,
                                            platform::URLConnection&) {
    // The answer's text goes straight to parseLoginResponse, which sorts it by its status.
    parseLoginResponse(text);
}

void AlertsViewController::requestDidFail(service::RequestSlot&, const platform::URLError& error,
                                          platform::URLConnection&) {
    // A transport failure shows the platform's description in an Error alert and stops the
    // indicator; nothing here arms the auto-update timer again.
    answerFailed(error.localizedDescription);
}

void AlertsViewController::answerFailed(const std::string& message) {
    service::showAlert("Error", message);
    activityIndicator->stopAnimating();
}

void AlertsViewController::parseLoginResponse(const std::string& text) {
    // Any status other than Success or Error is ignored: the indicator keeps running and the list
    // stays as it was.
    switch (service::successOrError(text)) {
        case service::Status::Success:
            parseDataWithDict(XMLParser().parseXML(text, "alert"));
            break;
        case service::Status::Error:
            answerFailed("something went wrong");
            break;
        default:
            break;
    }
}

void AlertsViewController::parseDataWithDict(const XMLResult& result) {
    std::vector<std::shared_ptr<Alert>> alerts;
    // Records stay in answer order. Each becomes its own shared Alert, so a details screen opened
    // earlier keeps its record after the list is replaced.
    alerts.reserve(result.values.size());
    for (const XMLRecord& record : result.values)
        alerts.push_back(std::make_shared<Alert>(Alert::fromRecord(record)));
    tableData = std::move(alerts);
    alertsTBVw->reloadData();

    auto* record = SessionRecord::current();
    // Example: the first answer of a visit finds the flag false, sets it and shows "Updated";
    // later answers find it true and stay silent until viewDidDisappear clears it.
    if (!record->isAlertsFirstUpdate) {
        record->isAlertsFirstUpdate = true;
        service::showCompletionNotice(view(), "Updated");
    }
    activityIndicator->stopAnimating();
    // The timer decides when to call startAutoUpdateTimer, which arms the next tick only if the
    // session's isAutoUpdate is on.
    autoUpdateTimer.answerArrived([this] { startAutoUpdateTimer(); });
}

void AlertsViewController::startAutoUpdateTimer() {
    autoUpdateTimer.startIfOn(SessionRecord::current()->isAutoUpdate,
                              [this] { updateAlertList(); });
    refreshBtn->setEnabled(true);
}

void AlertsViewController::updateAlertList() {
    // The timer is stopped before asking; the next successful answer arms it again through
    // parseDataWithDict.
    autoUpdateTimer.stop();
    callWSForAlerts();
}

int AlertsViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(tableData.size());
}

std::shared_ptr<TableViewCell> AlertsViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, IndexPath indexPath) {
    static const std::string kCellIdentifier = "CellIdentifier";
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        addRowLabels(*cell);
    }
    // Each fill overwrites all four labels, so a reused cell shows nothing of its previous alert.
    const Alert& alert = *tableData[indexPath.row];
    cell->labelWithTag(kTypeBadge)->setText(alert.alertTypesId.value_or(""));
    cell->labelWithTag(kDeviceTitle)->setText(alert.deviceTitle.value_or(""));
    cell->labelWithTag(kTime)->setText(alert.updateTimeStamp.value_or(""));
    cell->labelWithTag(kImpactLevel)
        ->setText(platform::format("Impact Level : %@", alert.impactLevel));
    return cell;
}

double AlertsViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
    // 80 points holds the lowest label, which runs from y 45 to 75.
    return 80;
}

void AlertsViewController::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath indexPath) {
    // A row index outside tableData pushes nothing.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(tableData.size()))
        return;
    auto details = std::make_shared<AlertDetailsViewController>("AlertDetailsViewController");
    // The details screen gets the same shared Alert, not a copy, which stays alive after a later
    // answer replaces tableData.
    details->setChoosedAlert(tableData[indexPath.row]);
    navigationController()->pushViewController(details, true);
}
