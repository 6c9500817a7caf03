#pragma once
// The live view of one device's four cameras: four panes, stacked upright and two by two on
// the side. In socket mode the pictures come from the frame stream, in HTTP mode from the
// snapshot polls; both fill the process-wide camera slots, and a display pass every 0.6 s
// puts what changed into the panes (with "Smooth live view" on, pictures go to their panes
// as they come). The info button shows the stream's figures; once a socket session has
// ended, Retry starts a new one. A double tap on a pane shows its camera alone, large; a
// double tap on it goes back to the four.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"
#include "service/messages.h"
#include "streaming/camera_slots.h"
#include "streaming/snapshot_polling.h"
#include "streaming/socket_frame_stream.h"
#include "streaming/stream_statistics.h"

class FourStreamsViewController : public platform::ui::ViewController,
                                  public streaming::SocketFrameStreamClient,
                                  public streaming::SnapshotPollingClient {
  public:
    explicit FourStreamsViewController(std::string nibName);
    // Logs "dealloc1" and closes the stream session.
    ~FourStreamsViewController() override;
    std::string screenName() const override { return "FourStreamsViewController"; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidDisappear(bool animated) override;

    void relayoutPics();
    // Places the panes of the cameras named in `cameras` ("1234"): one column upright, two
    // by two on the side (there always all four).
    void relayoutPic(const std::string& cameras);
    // Empty slots, the placeholder loaded, the statistics at zero.
    void initStreamingVars();
    // One display pass: fresh pictures into their panes, stale marks brought up to date; the
    // next pass 0.6 s later, or 1.0 s while the screen is not visible.
    void refreshALLCamera();
    // This screen is the navigation stack's visible one.
    bool isVisible() const override;

    bool setImage(int camera, const std::optional<streaming::PictureData>& data);
    void setNoStream(int camera);
    void setNoStreamNow(int camera);

    // The info item, and Retry beside it while the socket session has ended.
    void createInfoBarButton();
    // The figures for 3 s in a panel above the navigation bar.
    void btnInfoAction();
    // A new socket session on this screen once the last one has ended: the figures from
    // zero, the overlays as at the start, the panes on their last pictures until new ones
    // come.
    void retryStreaming();
    bool offersRetry() const { return sessionEnded_; }

    // Shows `camera` (0 to 3) alone over the content area, or the four panes again.
    void showLargeCamera(std::optional<int> camera);
    std::optional<int> largeCamera() const { return largeCamera_; }

    // The stream's overlay and figures. The overlay covers the screen's view only, never
    // the navigation bar.
    void showProgress(const std::string& text) override;
    void endProgress(const std::string& text) override;
    void failProgress(const std::string& text) override;
    streaming::StreamStatistics& streamStatistics() override { return statistics_; }
    void picturesOffered() override;
    void sessionEnded() override;

    // Set by the opener before the view loads.
    std::string BBBKID;
    bool bSockets = false;
    std::string cams;

    std::array<platform::ui::ImageView*, 4> cameraViews() const {
        return {mCameraView1, mCameraView2, mCameraView3, mCameraView4};
    }
    platform::ui::ImageView* mCameraView1 = nullptr;
    platform::ui::ImageView* mCameraView2 = nullptr;
    platform::ui::ImageView* mCameraView3 = nullptr;
    platform::ui::ImageView* mCameraView4 = nullptr;
    platform::ui::ActivityIndicatorView* activityIndicator = nullptr;

    // How old a pane's picture may get before it is marked stale: 3 s from the socket
    // stream, two polling periods from the snapshots.
    double staleAfterSeconds() const;

  private:
    void startStreaming();
    // A socket session to the brand's stream server for this screen's device.
    void openSocketSession();
    // Shows the age of a pane's picture when it is older than it should be.
    void updateStaleMarks();
    // Tells the workers the panes' sizes, so pictures decode no larger than shown.
    void publishShownSizes();
    // The large pane over the content area, the others hidden (their frames stay the four
    // panes', so their pictures keep decoding at that size).
    void layoutLargeCamera(const platform::ui::Rect& bounds);

    service::ProgressOverlay HUD;
    streaming::StreamStatistics statistics_;
    std::unique_ptr<streaming::SocketFrameStream> socketStream_;
    std::unique_ptr<streaming::SnapshotPolling> snapshotPolling_;
    std::array<platform::ui::Label*, 4> staleMarks_{};
    platform::ui::Label* largeCameraLabel_ = nullptr;
    platform::TaskId pendingPass_ = 0;
    // Read when the screen loads.
    bool smoothLiveView_ = false;
    bool sessionEnded_ = false;
    std::optional<int> largeCamera_;
};
