/*
 * Runs the four-camera live screen. At load it resets the shared camera slots, records itself as
 * their owner, and starts either a socket stream (after a short delay) or snapshot polling; both
 * feed it through setImage and setNoStream. A self-rescheduling display pass moves fresh slot
 * images into the four panes and then updates the stale marks. With smooth live view on,
 * picturesOffered also shows pictures as they arrive. Layout puts the panes in a 2×2 grid in
 * landscape or a column in portrait, can enlarge one camera, and publishes each pane's pixel size.
 * A socket session that ends offers Retry, which keeps the last pictures.
 */
#include "streaming/four_streams_view_controller.h"

#include <cmath>
#include <string>

#include "platform/environment.h"
#include "platform/format.h"
#include "platform/log.h"
#include "platform/ui/navigation_controller.h"
#include "session/session_record.h"
#include "streaming/shown_sizes.h"

using namespace platform::ui;
using streaming::cameraSlots;

namespace {

// Seconds between display passes while the screen is on top of the stack.
constexpr double kDisplayPeriod = 0.6;
// While the screen is hidden, a pass only reschedules itself at this slower period.
constexpr double kHiddenDisplayPeriod = 1.0;
// The socket stream object exists at load, but its session opens only after this delay.
constexpr double kSocketsStartDelay = 0.2;
constexpr double kInfoPanelSeconds = 3.0;
// Stale limit for the socket stream; snapshot polling uses twice its polling period instead.
constexpr double kSocketPictureMaxAge = 3.0;
// A stale mark's size, placed this inset from its pane's top-right corner.
constexpr int kMarkWidth = 86;
constexpr int kMarkHeight = 18;
constexpr int kMarkInset = 4;

// The screen whose start last reset the camera slots: only it empties them when it goes.
const FourStreamsViewController* slotsOwner = nullptr;

// "stale 4 s", "stale 2 min": how long ago the pane's picture came.
std::string staleText(double ageSeconds) {
    // Truncated to whole seconds, e.g. 95.7 gives "stale 95 s" and 130 gives "stale 2 min".
    const auto seconds = static_cast<long>(ageSeconds);
    if (seconds < 120)
        return platform::format("stale %ld s", seconds);
    return platform::format("stale %ld min", seconds / 60);
}

}  // namespace

FourStreamsViewController::FourStreamsViewController(std::string nibName)
    : platform::ui::ViewController(std::move(nibName)) {}

FourStreamsViewController::~FourStreamsViewController() {
    platform::log("dealloc1");
    snapshotPolling_.reset();
    if (socketStream_)
        socketStream_->closeStreams();
    // If another screen reset the slots after this one did, it now owns them and this destructor
    // leaves them.
    if (slotsOwner == this) {
        cameraSlots().closeStreams();
        slotsOwner = nullptr;
    }
}

void FourStreamsViewController::viewDidLoad() {
    View& root = view();
    mCameraView1 = root.find<ImageView>("mCameraView1");
    mCameraView2 = root.find<ImageView>("mCameraView2");
    mCameraView3 = root.find<ImageView>("mCameraView3");
    mCameraView4 = root.find<ImageView>("mCameraView4");
    activityIndicator = root.find<ActivityIndicatorView>("activityIndicator");
    for (int camera = 0; camera < 4; ++camera)
        staleMarks_[camera] = root.find<Label>("staleMark" + std::to_string(camera + 1));
    largeCameraLabel_ = root.find<Label>("largeCameraLabel");
    const auto views = cameraViews();
    for (int camera = 0; camera < 4; ++camera) {
        if (views[camera] == nullptr)
            continue;
        // Double-tapping the enlarged camera returns to all four; double-tapping any other camera
        // enlarges it.
        views[camera]->setDoubleTapAction([this, camera] {
            showLargeCamera(largeCamera_ == camera ? std::nullopt : std::optional<int>(camera));
        });
    }
    // Read once, so changing the setting affects only screens opened afterwards.
    smoothLiveView_ = SessionRecord::current()->isSmoothLiveView;
    // Lays out the panes once, which also publishes their pixel sizes before any stream starts.
    viewWillLayoutSubviews();
    setExtendsUnderTopBar(false);

    if (activityIndicator != nullptr)
        activityIndicator->setHidden(true);
    // The slots are reset and claimed before either stream starts feeding them, and the display
    // pass starts after both.
    initStreamingVars();
    startStreaming();
    refreshALLCamera();
    createInfoBarButton();
}

void FourStreamsViewController::startStreaming() {
    const Brand& brand = SessionRecord::current()->brand();
    if (bSockets) {
        socketStream_ = std::make_unique<streaming::SocketFrameStream>(*this);
        scope().performAfter(kSocketsStartDelay, [this] { openSocketSession(); });
        return;
    }
    relayoutPic(streaming::SnapshotPolling::kAllCameras);
    snapshotPolling_ = std::make_unique<streaming::SnapshotPolling>(
        *this, scope(), streaming::SnapshotServer{brand.streamHost, brand.snapshotPort}, BBBKID);
    snapshotPolling_->refreshAfterAWhile(streaming::SnapshotPolling::kAllCameras);
}

void FourStreamsViewController::viewWillLayoutSubviews() {
    relayoutPics();
}

void FourStreamsViewController::viewDidDisappear(bool) {
    if (socketStream_ && !isVisible())
        socketStream_->screenNoLongerVisible();
}

void FourStreamsViewController::relayoutPics() {
    relayoutPic(streaming::SnapshotPolling::kAllCameras);
}

void FourStreamsViewController::relayoutPic(const std::string& cameras) {
    const Rect bounds = view().bounds();
    const auto views = cameraViews();
    // Landscape grid: with bounds 568×320, cw is 279 and ch is 155, and camera 3 (index) sits at
    // (279, 155).
    if (isLandscape(interfaceOrientation())) {
        const double cw = std::trunc(bounds.width * 0.5 - 5);
        const double ch = std::trunc(bounds.height * 0.5 - 5);
        for (int camera = 0; camera < 4; ++camera) {
            if (views[camera] != nullptr)
                views[camera]->setFrame(
                    {bounds.x + (camera % 2) * cw, bounds.y + (camera / 2) * ch, cw, ch});
        }
    } else {
        // Portrait column of quarter-height rows, moving only the cameras whose digit appears in
        // `cameras`: with height 480, r is 120 and camera 2 is at y 243, 117 high.
        const double r = std::trunc(bounds.height * 0.25);
        const double vw = std::trunc(bounds.width - 6);
        for (int camera = 0; camera < 4; ++camera) {
            if (views[camera] == nullptr ||
                cameras.find(static_cast<char>('1' + camera)) == std::string::npos)
                continue;
            views[camera]->setFrame({bounds.x + 3, bounds.y + 3 + camera * r, vw, r - 3});
        }
    }
    // Runs after the grid, so an enlarged camera's full-bounds frame wins.
    layoutLargeCamera(bounds);
    for (int camera = 0; camera < 4; ++camera) {
        if (views[camera] == nullptr || staleMarks_[camera] == nullptr)
            continue;
        const double paneWidth = views[camera]->frame().width;
        // In the pane's own coordinates: a pane 279 wide puts its mark at x 189.
        staleMarks_[camera]->setFrame(
            {paneWidth - kMarkWidth - kMarkInset, kMarkInset, kMarkWidth, kMarkHeight});
    }
    publishShownSizes();
}

void FourStreamsViewController::layoutLargeCamera(const Rect& bounds) {
    const auto views = cameraViews();
    for (int camera = 0; camera < 4; ++camera) {
        if (views[camera] == nullptr)
            continue;
        const bool large = largeCamera_ == camera;
        // With a camera enlarged the others are hidden; with none, all four show.
        views[camera]->setHidden(largeCamera_ && !large);
        if (large)
            views[camera]->setFrame(bounds);
    }
    if (largeCameraLabel_ != nullptr) {
        largeCameraLabel_->setHidden(!largeCamera_);
        if (largeCamera_)
            largeCameraLabel_->setText(platform::format("Camera %d", *largeCamera_ + 1));
    }
}

void FourStreamsViewController::showLargeCamera(std::optional<int> camera) {
    // Out-of-range cameras are ignored; nullopt returns to the four-pane view.
    if (camera && (*camera < 0 || *camera >= 4))
        return;
    largeCamera_ = camera;
    relayoutPics();
}

void FourStreamsViewController::publishShownSizes() {
    const double scale = platform::env().device.screenScale;
    const auto views = cameraViews();
    for (int camera = 0; camera < 4; ++camera) {
        if (views[camera] == nullptr)
            continue;
        const Rect& frame = views[camera]->frame();
        // Points times the screen scale, rounded up: 279 points at scale 2 is 558 pixels.
        streaming::shownSizes().set(camera, {static_cast<int>(std::ceil(frame.width * scale)),
                                             static_cast<int>(std::ceil(frame.height * scale))});
    }
}

void FourStreamsViewController::initStreamingVars() {
    cameraSlots().initStreamingVars();
    slotsOwner = this;
    statistics_.reset();
}

void FourStreamsViewController::refreshALLCamera() {
    // Nothing is taken while hidden, so fresh flags survive and the waiting images appear on the
    // first pass after the screen returns.
    if (!isVisible()) {
        pendingPass_ = scope().performAfter(kHiddenDisplayPeriod, [this] { refreshALLCamera(); });
        return;
    }
    const auto views = cameraViews();
    bool changed = false;
    for (int camera = 0; camera < 4; ++camera) {
        const streaming::SlotImage image = cameraSlots().takeFreshImage(camera);
        if (image.empty() || views[camera] == nullptr)
            continue;
        image.showIn(*views[camera]);
        changed = true;
    }
    // Any shown change leads to a full relayout, which also publishes the sizes again.
    if (changed)
        relayoutPic(streaming::SnapshotPolling::kAllCameras);
    updateStaleMarks();
    pendingPass_ = scope().performAfter(kDisplayPeriod, [this] { refreshALLCamera(); });
}

double FourStreamsViewController::staleAfterSeconds() const {
    if (snapshotPolling_)
        return 2 * snapshotPolling_->pollingPeriod();
    return kSocketPictureMaxAge;
}

void FourStreamsViewController::updateStaleMarks() {
    const double now = platform::env().runLoop->now();
    const double limit = staleAfterSeconds();
    for (int camera = 0; camera < 4; ++camera) {
        Label* mark = staleMarks_[camera];
        if (mark == nullptr)
            continue;
        // Only a picture can be stale: an empty pane or the placeholder says enough.
        const auto acceptedAt = cameraSlots().lastAcceptedAt(camera);
        const bool showsPicture = cameraSlots().currentImage(camera).decoded() != nullptr;
        // A mark shows only over a decoded picture whose acceptance time is known and older than
        // the limit: with a 3-second limit, a picture taken 7 s ago reads "stale 7 s".
        const double age = acceptedAt ? now - *acceptedAt : 0;
        const bool stale = showsPicture && acceptedAt && age > limit;
        if (stale)
            mark->setText(staleText(age));
        mark->setHidden(!stale);
    }
}

bool FourStreamsViewController::isVisible() const {
    auto* stack = navigationController();
    // Visible means on top of the navigation stack, not merely loaded.
    return stack != nullptr && stack->visibleViewController() == this;
}

bool FourStreamsViewController::setImage(int camera,
                                         const std::optional<streaming::PictureData>& data) {
    // The source follows bSockets, so only the socket stream sets the first-picture time inside
    // setImage.
    return cameraSlots().setImage(
        camera, data, statistics_,
        bSockets ? streaming::StreamSource::kSockets : streaming::StreamSource::kSnapshots);
}

void FourStreamsViewController::setNoStream(int camera) {
    cameraSlots().setNoStream(camera);
}

void FourStreamsViewController::setNoStreamNow(int camera) {
    cameraSlots().setNoStreamNow(camera);
}

void FourStreamsViewController::createInfoBarButton() {
    auto info =
        std::make_shared<BarButtonItem>(BarButtonSystemItem::Info, [this] { btnInfoAction(); });
    info->identifier = "btnInfo";
    // A running session shows only Info; an ended one adds Retry.
    if (!sessionEnded_) {
        navigationItem().setRightBarButtonItems({BarButtonItem::fixedSpace(), info});
        return;
    }
    auto retry = std::make_shared<BarButtonItem>("Retry", BarButtonItemStyle::Plain,
                                                 [this] { retryStreaming(); });
    retry->identifier = "btnRetry";
    navigationItem().setRightBarButtonItems({BarButtonItem::fixedSpace(), info, retry});
}

void FourStreamsViewController::sessionEnded() {
    // Only a socket session can end, and only the first report counts until a retry.
    if (sessionEnded_ || !socketStream_)
        return;
    sessionEnded_ = true;
    createInfoBarButton();
}

void FourStreamsViewController::retryStreaming() {
    if (!sessionEnded_ || !socketStream_)
        return;
    sessionEnded_ = false;
    createInfoBarButton();
    // Keeps the last pictures and their times, so the panes show them with stale marks until new
    // ones come; the screen claims the slots again.
    cameraSlots().restartStreaming();
    slotsOwner = this;
    statistics_.reset();
    openSocketSession();
}

void FourStreamsViewController::openSocketSession() {
    const Brand& brand = SessionRecord::current()->brand();
    socketStream_->startSocketsStreaming(brand.streamHost, brand.streamPort, BBBKID);
}

void FourStreamsViewController::picturesOffered() {
    // When smooth view is off or the screen is hidden, everything waits for the display pass.
    if (!smoothLiveView_ || !isVisible())
        return;
    const auto views = cameraViews();
    for (int camera = 0; camera < 4; ++camera) {
        // takeFreshPicture leaves placeholders fresh for the pass to show.
        const streaming::SlotImage image = cameraSlots().takeFreshPicture(camera);
        if (!image.empty() && views[camera] != nullptr)
            image.showIn(*views[camera]);
    }
}

void FourStreamsViewController::btnInfoAction() {
    const Brand& brand = SessionRecord::current()->brand();
    const std::string text = streaming::infoText(
        statistics_, streaming::infoServerAddress(bSockets, brand.streamHost, brand.serviceBaseURL),
        streaming::getTime());
    // Above the navigation bar: in the view that holds the stack's view.
    View* parent =
        navigationController() != nullptr ? navigationController()->view().superview() : nullptr;
    HUD.showPanel(parent != nullptr ? *parent : view(), streaming::infoTitle(statistics_), text,
                  kInfoPanelSeconds);
}

void FourStreamsViewController::showProgress(const std::string& text) {
    // Over the screen's own view, below the bar: the user can always go Back.
    HUD.showProgress(view(), text);
}

void FourStreamsViewController::endProgress(const std::string& text) {
    HUD.endProgressWithMessage(text);
}

void FourStreamsViewController::failProgress(const std::string& text) {
    // Puts up an overlay first when none is showing, so the message always appears.
    if (!HUD.isShowing())
        HUD.showProgress(view(), text);
    HUD.endProgressWithMessage(text);
}
