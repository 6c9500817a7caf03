#pragma once
// The live view of one device's four cameras: four panes, stacked upright and two by two on
// the side. In socket mode the pictures come from the frame stream, in HTTP mode from the
// snapshot polls; both fill the process-wide camera slots, and a display pass every 0.6 s
// puts what changed into the panes. The info button shows the stream's figures.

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

    void createInfoBarButton();
    // The figures for 3 s in a panel above the navigation bar.
    void btnInfoAction();

    // The stream's overlay and figures. The overlay covers the screen's view only, never
    // the navigation bar.
    void showProgress(const std::string& text) override;
    void endProgress(const std::string& text) override;
    void failProgress(const std::string& text) override;
    streaming::StreamStatistics& streamStatistics() override { return statistics_; }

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
    // Shows the age of a pane's picture when it is older than it should be.
    void updateStaleMarks();
    // Tells the workers the panes' sizes, so pictures decode no larger than shown.
    void publishShownSizes();

    service::ProgressOverlay HUD;
    streaming::StreamStatistics statistics_;
    std::unique_ptr<streaming::SocketFrameStream> socketStream_;
    std::unique_ptr<streaming::SnapshotPolling> snapshotPolling_;
    std::array<platform::ui::Label*, 4> staleMarks_{};
    platform::TaskId pendingPass_ = 0;
};
