/*
 * The videos list screen fetches the clip list on its own slot and shows it as plain rows or mux
 * moments. From there the user can remove every video, play a clip or open a moment, and
 * ClipEvents keeps each visible row's download state current. viewDidLoad starts a visible fetch,
 * shows the buffered list and arms the automatic update. Answers from the network and from the
 * buffer file all pass through handleAnswer, which skips a repeat of the previous answer, handles
 * a remove-all success and otherwise rebuilds the rows. startAutoUpdateTimer keeps a single quiet
 * refetch pending, re-armed after data or a failure.
 */
#include "video/videos_list_view_controller.h"

#include <algorithm>

#include "platform/environment.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/ui/navigation_controller.h"
#include "service/answer_text.h"
#include "service/endpoints.h"
#include "service/row_labels.h"
#include "service/status_words.h"
#include "session/session_record.h"
#include "video/clip_playback.h"
#include "video/clip_state.h"
#include "video/download_queue.h"
#include "video/list_buffer.h"
#include "video/local_clips.h"
#include "video/moment_player.h"
#include "video/recording_follow.h"

using namespace platform::ui;

namespace {

// Tags by which labelWithTag finds a reused cell's labels; clipChanged reaches the state label
// through kDownloadState.
enum RowTag { kCamBadge = 4000, kVideoName = 4001, kDetail = 4002, kDownloadState = 4003 };
// Only an alert with this tag reaches the remove-all handling.
constexpr int kRemoveAllAlertTag = 3;
// Shorter answers are never taken for "the same answer again".
constexpr std::size_t kSameResponseMinimum = 11;
// The title keeps its 250 points at the phone's width and takes what a wider row adds; a
// long one shrinks to this size before it is cut, so the clip's time stays in view.
constexpr double kPhoneWidth = 320;
constexpr double kTitleWidthAtPhone = 250;
constexpr double kSmallestTitleFont = 11;
// The download state sits at the row's right, under the title, clear of the arrow.
constexpr double kStateWidth = 110;
constexpr double kStateRightInset = 35;

// The row's labels, made once per cell for the table's width; they follow a later width.
void addRowLabels(TableViewCell& cell, double width) {
    cell.setFrame(Rect{0, 0, width, 50});
    cell.contentView().setFrame(Rect{0, 0, width, 50});
    cell.contentView().setAutoresizingMask(kFlexibleWidth);
    cell.contentView().addSubview(service::rowBadgeLabel({5, 10, 30, 30}, kCamBadge));
    // At 375 points the title gets max(250, 375 - 320 + 250) = 305; at 320 or narrower it stays
    // 250.
    const double titleWidth =
        std::max(kTitleWidthAtPhone, width - kPhoneWidth + kTitleWidthAtPhone);
    auto title = service::rowTitleLabel({45, 10, titleWidth, 30}, kVideoName);
    title->setMinimumFontSize(kSmallestTitleFont);
    title->setAutoresizingMask(kFlexibleWidth);
    cell.contentView().addSubview(title);
    cell.contentView().addSubview(service::rowDetailLabel({45, 25, 250, 30}, kDetail));
    // At a width of 320 the state starts at 320 - 35 - 110 = 175; its flexible left margin keeps
    // it at the right as the row widens.
    auto state = service::rowDetailLabel(
        {width - kStateRightInset - kStateWidth, 34, kStateWidth, 14}, kDownloadState);
    state->setFontSize(11);
    state->setTextAlignment(TextAlignment::Right);
    state->setAutoresizingMask(kFlexibleLeftMargin);
    cell.contentView().addSubview(state);
}

// A row's state label: its words, the reason of a failure to point at, and blue for a
// recording that arrived since it was ordered.
void showState(Label& label, const video::VideosData& row, bool mux) {
    // Only mux rows can be new; "new" replaces the download state and its reason until the row is
    // opened.
    const bool fresh = mux && video::RecordingFollow::isNew(row);
    std::vector<video::ClipState> clips;
    for (const std::string& url : video::rowClips(row))
        clips.push_back(video::DownloadQueue::clipState(url));
    // rowState combines the states of all the row's clips into one.
    const video::ClipState state = video::rowState(clips);
    label.setText(fresh ? "new" : video::stateText(state));
    label.setToolTip(fresh ? "" : state.reason);
    label.setTextColor(fresh ? Color::rgb(0, 122, 255) : Color::rgb(130, 130, 130));
    label.setBold(fresh);
}

bool contains(const std::string& text, const char* word) {
    return text.find(word) != std::string::npos;
}

}  // namespace

VideosListViewController::VideosListViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {}

void VideosListViewController::viewDidLoad() {
    videosList = view().find<TableView>("videosList");
    setExtendsUnderTopBar(false);
    setTitle("Videos");
    isVideoList = false;

    if (!_refreshHeaderView) {
        const double height = videosList->frame().height;
        // The header sits one table height above the content, out of view until the table is
        // pulled down.
        _refreshHeaderView = std::make_shared<PullToRefreshHeaderView>(
            Rect{0, -height, view().bounds().width, height});
        _refreshHeaderView->setDelegate(this);
        _refreshHeaderView->setPullFlag(&SessionRecord::current()->pullforRefresh);
        videosList->addSubview(_refreshHeaderView);
        _refreshHeaderView->refreshLastUpdatedDate();
    }
    // A visible fetch of the current mode starts before the buffered list is shown.
    reloadTableVIew();

    // Only the rows whose clips moved on are told: a download's progress redraws one label.
    clipListener_ = std::make_shared<video::ClipEvents::Listener>(
        [this](const std::string& url) { clipChanged(url); });
    video::ClipEvents::listen(clipListener_);

    trashBtn =
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Trash, [this] { removeAllVideos(); });
    trashBtn->identifier = "trashBtn";
    navigationItem().setRightBarButtonItems({trashBtn});

    // Cleared so that the buffered answer is never skipped as a repeat; that answer then becomes
    // the previous one, and a fetch returning the same text is skipped.
    previous_response.clear();
    loadBufferedList();
    startAutoUpdateTimer();
}

void VideosListViewController::viewWillAppear(bool) {
    videosList->setDataSource(this);
    videosList->setDelegate(this);
    // Rows built before the table had its data source show now.
    videosList->reloadData();
}

void VideosListViewController::callWSForVideos(bool mux, bool quiet) {
    // A mode flag is set but never cleared here, even when the fetch is then skipped as busy.
    if (mux)
        isVideoMuxList = true;
    else
        isVideoList = true;
    if (isBusy())
        return;
    HUD.startActivity("Loading...", !quiet);
    const service::Credentials credentials = SessionRecord::current()->credentials();
    // The list goes on the general slot, so its answers and the remove-all answer both arrive
    // through requestDidFinish.
    urlConnection.send(service::endpoints::getVideos(credentials.userName, credentials.password),
                       service::kTagGetVideos);
}

void VideosListViewController::loadBufferedList() {
    const std::filesystem::path path =
        video::listBufferPath(SessionRecord::current()->credentials().userName);
    buffer_file_path = path.string();
    // A missing path and an unreadable buffer both end in handleAnswer with neither text nor
    // request, which stops after ending the progress and logging.
    if (path.empty()) {
        // No documents directory: nothing to read.
        parseVideosResponse(std::nullopt, nullptr);
        return;
    }
    platform::logf("Buffer filename: %@", buffer_file_path);
    parseVideosResponse(video::loadBuffer(path), nullptr);
}

void VideosListViewController::requestDidFinish(service::RequestSlot&, const std::string& text,
                                                platform::URLConnection& connection) {
    handleAnswer(&text, &connection);
}

void VideosListViewController::requestDidReceiveData(service::RequestSlot&) {
    // Any data re-arms the automatic update after kRearmAfterData; startAutoUpdateTimer ignores
    // the call while an update is pending.
    scope().performAfter(kRearmAfterData, [this] { startAutoUpdateTimer(); });
}

void VideosListViewController::requestDidFail(service::RequestSlot&, const platform::URLError&,
                                              platform::URLConnection&) {
    platform::log("error");
    HUD.endProgress();
    service::showNotice(view(), "Network Error!");
    // A failure also re-arms, and it ends a running pull-to-refresh.
    scope().performAfter(kRearmAfterFailure, [this] { startAutoUpdateTimer(); });
    requestEndedWithoutList();
}

void VideosListViewController::requestEndedWithoutList() {
    if (_reloading)
        doneLoadingTableViewData();
}

void VideosListViewController::parseVideosResponse(const std::optional<std::string>& text,
                                                   const platform::URLConnection* request) {
    handleAnswer(text ? &*text : nullptr, request);
}

void VideosListViewController::handleAnswer(const std::string* text,
                                            const platform::URLConnection* request) {
    platform::logf("the video parsing response is %@",
                   text != nullptr ? std::string_view(*text) : std::string_view("(null)"));
    HUD.endProgress();
    // Only the buffer path can bring neither; a network answer always has text.
    if (text == nullptr && request == nullptr) {
        platform::logf("No data in Buffer filename: %@", buffer_file_path);
        return;
    }
    static const std::string kNoAnswer;
    const std::string& answer = text != nullptr ? *text : kNoAnswer;
    // A repeat is skipped only when there is text and the previous answer has at least 11
    // characters, so a fetch that returns the buffered text leaves the rows as they are.
    if (text != nullptr && service::characterCount(previous_response) >= kSameResponseMinimum &&
        answer == previous_response) {
        platform::log("same response.. nothing changed!");
        requestEndedWithoutList();
        return;
    }
    // Remove-all is recognised by its request's tag and the word "success" anywhere in the answer,
    // before the status check, so that answer never replaces the rows.
    if (request != nullptr && request->tag() == service::kTagRemoveAllVideos &&
        contains(answer, "success")) {
        removeAllVideosWork();
        previous_response = answer;
        return;
    }
    // Buffered answers also take this path and are written back to the buffer file on success.
    switch (service::successOrError(answer)) {
        case service::Status::Success:
            parseDataWithDict(XMLParser().parseXML(answer, "video"), request);
            saveBuffer(answer);
            break;
        case service::Status::Error:
            service::showAlert("Error", "Something went wrong");
            requestEndedWithoutList();
            break;
        default:
            requestEndedWithoutList();
            break;
    }
    // Stored after errors too, so an identical error answer next time is skipped without a second
    // alert.
    previous_response = answer;
}

void VideosListViewController::parseDataWithDict(const XMLResult& result,
                                                 const platform::URLConnection*) {
    tableData = isVideoMuxList ? video::muxRows(result) : video::plainRows(result);
    videosList->reloadData();
    // The pull-to-refresh ends a tenth of a second later, after the reload.
    scope().performAfter(0.1, [this] { doneLoadingTableViewData(); });
}

void VideosListViewController::saveBuffer(const std::string& text) {
    buffer_file_path = video::saveBuffer(text, scope()).string();
}

void VideosListViewController::removeBuffer() {
    platform::logf("Buffer filename to remove: %@", buffer_file_path);
    video::removeBuffer(buffer_file_path);
}

void VideosListViewController::removeAllVideos() {
    // No confirmation is asked for with an empty list or while busy.
    if (tableData.empty() || isBusy())
        return;
    auto alert =
        std::make_shared<AlertView>("Warning", "Are you sure you want to delete all videos?", this,
                                    "Cancel", std::vector<std::string>{"Yes"});
    alert->setTag(kRemoveAllAlertTag);
    AlertView::show(alert);
}

void VideosListViewController::alertViewClickedButtonAtIndex(AlertView& alertView,
                                                             int buttonIndex) {
    if (alertView.tag() != kRemoveAllAlertTag)
        return;
    platform::logf("user pressed Button Indexed %d", buttonIndex);
    // Only button index 1 sends the removal.
    if (buttonIndex == 1)
        callWSForRemoveAllVideos();
}

void VideosListViewController::callWSForRemoveAllVideos() {
    HUD.startActivity("Deleting...", true);
    const service::Credentials credentials = SessionRecord::current()->credentials();
    urlConnection.send(
        service::endpoints::removeAllVideos(credentials.userName, credentials.password),
        service::kTagRemoveAllVideos);
}

void VideosListViewController::removeAllVideosWork() {
    // The service has removed them: their copies on the phone go too.
    std::vector<std::string> clips;
    for (const video::VideosData& row : tableData) {
        if (row.videoUrl)
            clips.push_back(*row.videoUrl);
        for (const auto& url : row.mux_cams_urls)
            if (url)
                clips.push_back(*url);
    }
    video::deleteLocalCopies(clips);
    tableData.clear();
    videosList->reloadData();
    // Once the local state is cleared, the list is fetched again with _reloading set.
    removeBuffer();
    reloadTableViewDataSource();
}

void VideosListViewController::startAutoUpdateTimer() {
    if (!SessionRecord::current()->isAutoUpdate || isAutoUpdatePending())
        return;
    autoUpdateTimer_ = scope().performAfter(kAutoUpdateDelay, [this] {
        autoUpdateTimer_ = 0;
        updateAlertList();
    });
}

void VideosListViewController::updateAlertList() {
    // Cancelling and zeroing first leaves no update pending while this quiet fetch runs.
    scope().cancelPerform(autoUpdateTimer_);
    autoUpdateTimer_ = 0;
    callWSForVideos(isVideoMuxList, true);
}

void VideosListViewController::reloadTableVIew() {
    callWSForVideos(isVideoMuxList, false);
}

void VideosListViewController::reloadTableViewDataSource() {
    // Marks a pull-to-refresh in progress until doneLoadingTableViewData clears it.
    _reloading = true;
    reloadTableVIew();
}

void VideosListViewController::doneLoadingTableViewData() {
    _reloading = false;
    _refreshHeaderView->scrollViewDataSourceDidFinishedLoading(*videosList);
}

void VideosListViewController::clipChanged(const std::string& url) {
    // Only visible cells are redrawn, and other cells get the state when they are next built; the
    // bounds check skips cells whose rows a newer list removed.
    for (const auto& [indexPath, cell] : videosList->visibleCells()) {
        const auto index = static_cast<std::size_t>(indexPath.row);
        if (index >= tableData.size() || !video::holdsClip(tableData[index], url))
            continue;
        if (Label* state = cell->labelWithTag(kDownloadState))
            showState(*state, tableData[index], isVideoMuxList);
    }
}

void VideosListViewController::getMovieMP4URL(const std::optional<std::string>& url) {
    PlayVideoURL(url);
}

void VideosListViewController::PlayVideoURL(const std::optional<std::string>& url) {
    // Only the local copy or a web clip plays; any other location gives the player nothing.
    const std::optional<std::string> location = video::getShortURL(url);
    const bool playable =
        location && (location->starts_with("file:") || video::isHttpURL(*location));
    video::PlayVideoURL(*this, playable ? *location : std::string());
}

int VideosListViewController::tableViewNumberOfRowsInSection(TableView&, int) {
    return static_cast<int>(tableData.size());
}

std::shared_ptr<TableViewCell> VideosListViewController::tableViewCellForRowAtIndexPath(
    TableView& tableView, IndexPath indexPath) {
    static const std::string kCellIdentifier = "CellIdentifier";
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellIdentifier);
        cell->setAccessoryType(AccessoryType::DisclosureIndicator);
        // Labels are added only to a new cell, at the table's width at that moment; a reused cell
        // keeps its labels.
        addRowLabels(*cell, tableView.bounds().width);
    }
    const video::VideosData& row = tableData[static_cast<std::size_t>(indexPath.row)];
    // A mux row's badge counts the clips that went into the moment, and a plain row's badge shows
    // its "cam" text.
    cell->labelWithTag(kCamBadge)->setText(isVideoMuxList ? platform::format("%ld", row.total_cams)
                                                          : row.camNo.value_or(""));
    cell->labelWithTag(kVideoName)->setText(row.videoName.value_or(""));
    showState(*cell->labelWithTag(kDownloadState), row, isVideoMuxList);
    return cell;
}

double VideosListViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) {
    // Matches the 50-point frames of addRowLabels.
    return 50;
}

void VideosListViewController::tableViewDidSelectRowAtIndexPath(TableView& tableView,
                                                                IndexPath indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int>(tableData.size()))
        return;
    const video::VideosData& row = tableData[static_cast<std::size_t>(indexPath.row)];
    // Opening a new moment clears its mark and announces each of its clips, so clipChanged
    // replaces "new" with the download state.
    if (isVideoMuxList && video::RecordingFollow::isNew(row)) {
        video::RecordingFollow::opened(row);
        for (const std::string& url : video::rowClips(row))
            video::ClipEvents::changed(url);
    }
    if (!isVideoMuxList) {
        getMovieMP4URL(row.videoUrl);
        return;
    }
    video::pushMomentPlayer(*this, row);
}

void VideosListViewController::scrollViewDidScroll(TableView& tableView) {
    _refreshHeaderView->scrollViewDidScroll(tableView);
}

void VideosListViewController::scrollViewDidEndDragging(TableView& tableView, bool) {
    // A refresh is triggered only while the session's pull flag is set.
    if (SessionRecord::current()->pullforRefresh)
        _refreshHeaderView->scrollViewDidEndDragging(tableView);
}

void VideosListViewController::pullToRefreshDidTrigger(PullToRefreshHeaderView&) {
    reloadTableViewDataSource();
}

bool VideosListViewController::pullToRefreshIsLoading(PullToRefreshHeaderView&) {
    return _reloading;
}

double VideosListViewController::pullToRefreshLastUpdated(PullToRefreshHeaderView&) {
    // Returns the run loop's current time, not the time of the last load.
    return platform::env().runLoop->absoluteTime();
}
