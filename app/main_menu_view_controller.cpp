/*
 * Runs the signed-in menu: a table of the nine titles in menuTableData, where each selected row
 * either pushes a screen, starts a video or streaming request, or logs out. The controller is the
 * client of both its request slots, so every finished or failed request comes back through
 * requestDidFinish or requestDidFail and is routed by the connection's tag to videoListFetch or
 * streamRequest. viewDidLoad must run before viewDidAppear, because it finds the table and creates
 * downloadQueue, which the fetch is given before its first call.
 */
#include "app/main_menu_view_controller.h"

#include "alerts/alerts_view_controller.h"
#include "devices/devices_list_view_controller.h"
#include "platform/log.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_record.h"
#include "settings/settings_view_controller.h"
#include "video/videos_list_view_controller.h"

using namespace platform::ui;

MainMenuViewController::MainMenuViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {}

void MainMenuViewController::viewDidLoad() {
    streamRequest.viewDidLoad();
    mainMenuTBVw = view().find<TableView>("mainMenuTBVw");
    mainMenuTBVw->setBackgroundColor(Color::clear());
    mainMenuTBVw->setDelegate(this);
    mainMenuTBVw->setDataSource(this);
    navigationItem().setHidesBackButton(true);
    setTitle("Menu");
    setExtendsUnderTopBar(false);
    // The queue is created here and handed to the fetch as a raw pointer before callWSForVideos,
    // so it exists before the first answer arrives; downloadQueue keeps ownership.
    downloadQueue = std::make_unique<video::DownloadQueue>();
    videoListFetch.setClipQueue(downloadQueue.get());
    videoListFetch.callWSForVideos();
}

void MainMenuViewController::viewDidAppear(bool) {
    mainMenuTBVw->reloadData();
    // "Auto Update" switched on elsewhere (the settings) starts the fetch chain on the way back.
    videoListFetch.menuDidAppear();
}

// The section argument is ignored, so any section the table asks about reports all nine titles.
int MainMenuViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(menuTableData.size());
}

std::shared_ptr<TableViewCell> MainMenuViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, IndexPath indexPath) {
    static const std::string kCellIdentifier = "CellIdentifier";
    // Cells are reused by identifier, and a new Subtitle cell is made only when the table has none
    // to hand back.
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell)
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, kCellIdentifier);
    // Row r shows menuTableData[r]; for example, row 5 shows "Videos Mux".
    cell->textLabel().setText(menuTableData[indexPath.row]);
    cell->setAccessoryType(AccessoryType::DisclosureIndicator);
    return cell;
}

double MainMenuViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
    return 50;
}

double MainMenuViewController::tableViewHeightForFooterInSection(TableView&, int) {
    return 0.01;
}

void MainMenuViewController::tableViewDidSelectRowAtIndexPath(TableView& tableView,
                                                              IndexPath indexPath) {
    // The row numbers match positions in menuTableData. Rows 2 ("Videos") and 5 ("Videos Mux")
    // share openVideosList, with the mux flag true only for row 5. Row 4 records, rows 6 and 7
    // stream over sockets or HTTP, and row 8 logs out. Reordering the titles means changing these
    // numbers too.
    if (indexPath.row == 0)
        navigationController()->pushViewController(
            std::make_shared<DevicesListViewController>("DevicesListViewController"), true);
    else if (indexPath.row == 1)
        navigationController()->pushViewController(
            std::make_shared<AlertsViewController>("AlertsViewController"), true);
    else if (indexPath.row == 2 || indexPath.row == 5)
        openVideosList(indexPath.row == 5);
    else if (indexPath.row == 3)
        navigationController()->pushViewController(
            std::make_shared<SettingsViewController>("SettingsViewController"), true);
    else if (indexPath.row == 4)
        videoListFetch.requst_manual_video();
    else if (indexPath.row == 6)
        streamRequest.startStreaming(streaming::StreamRequest::kCamsSockets);
    else if (indexPath.row == 7)
        streamRequest.startStreaming(streaming::StreamRequest::kCamsHTTP);
    else if (indexPath.row == 8)
        logout();
    // The selection is cleared after every row, including rows that push a screen.
    tableView.deselectRowAtIndexPath(indexPath, true);
}

void MainMenuViewController::openVideosList(bool mux) {
    auto list = std::make_shared<VideosListViewController>("VideosListViewController");
    // The mode is set before the push, so the list has it before it is shown.
    list->setIsVideoMuxList(mux);
    navigationController()->pushViewController(list, true);
}

// This compares by type, not identity: any MainMenuViewController on top counts, and a screen
// pushed over the menu makes it false. videoListFetch reads this through the lambda given to it in
// the header.
bool MainMenuViewController::isVisible() const {
    auto* stack = navigationController();
    return stack != nullptr &&
           dynamic_cast<MainMenuViewController*>(stack->visibleViewController()) != nullptr;
}

void MainMenuViewController::logout() {
    // Only the password is cleared; the stored user name is kept.
    auto* record = SessionRecord::current();
    record->loggedPassword = "";
    // The record is saved before the pop, so the login screen's viewWillAppear refill already sees
    // the empty password.
    record->saveSettings();
    navigationController()->popViewControllerAnimated(true);
}

void MainMenuViewController::requestDidFinish(service::RequestSlot&, const std::string& text,
                                              platform::URLConnection& connection) {
    const std::string& tag = connection.tag();
    // Routing goes by tag because both request slots report to this one client.
    if (tag == service::kTagGetVideos) {
        videoListFetch.parseVideosResponse(text, &connection);
        // With auto update on, each handled clip list schedules the next fetch, which makes a
        // repeating chain; once the flag is off, the chain stops at the next answer.
        if (SessionRecord::current()->isAutoUpdate)
            videoListFetch.callWSAfterAWhile();
    } else if (tag == service::kTagUserVideo)
        videoListFetch.parseUserVideoResponse(text);
    else if (tag == service::kTagStreamingVideo4 || tag == service::kTagStreamingVideo9)
        streamRequest.parseStreamingVideoResponse(text, &connection);
    else
        platform::logf("unknown response received: %@", tag);
}

void MainMenuViewController::requestDidFail(service::RequestSlot&, const platform::URLError&,
                                            platform::URLConnection& connection) {
    platform::log("error3");
    // A failed request answers for itself only: the background fetch re-arms its own chain
    // and leaves the overlay of a request still on its way alone.
    if (connection.tag() == service::kTagGetVideos) {
        if (SessionRecord::current()->isAutoUpdate)
            videoListFetch.callWSAfterAWhile();
        return;
    }
    // Every other failed tag ends the shared progress overlay with the error message.
    HUD.endProgressWithMessage("Request Error");
}
