// The playback pane: the player's media session feeds the pane's video sink while the
// pane shows that player; the slider seeks the model's player.

#include <QMediaPlayer>

#include "platform/qt/host_bindings.h"
#include "platform/qt/qt_media.h"
#include "platform/qt/widgets/video_widget.h"

namespace platform::qt {
namespace {

QMediaPlayer* mediaPlayerOf(const std::shared_ptr<ui::Player>& player) {
    auto* session = player ? dynamic_cast<QtMediaSession*>(player->session()) : nullptr;
    return session != nullptr ? session->mediaPlayer() : nullptr;
}

class PlayerBinding : public BindingOf<VideoWidget> {
  public:
    PlayerBinding(ui::PlayerPlaybackView& pane, HostContext& context) {
        view().onSeek = [node = pane.weak_from_this(), &context](double seconds) {
            if (auto pane = lockNode<ui::PlayerPlaybackView>(node); pane && pane->player())
                pane->player()->seek(seconds);
            context.requestSync();
        };
    }
    ~PlayerBinding() override { detach(); }

    void apply(ui::View& node) override {
        auto& pane = static_cast<ui::PlayerPlaybackView&>(node);
        applyBackground(view(), pane);
        if (pane.player() != shown_.lock()) {
            detach();
            shown_ = pane.player();
            if (QMediaPlayer* media = mediaPlayerOf(pane.player()))
                media->setVideoSink(view().sink());
        }
        switch (pane.videoFillMode()) {
            case ui::VideoFillMode::Aspect:
                view().setFill(VideoWidget::Fill::Aspect);
                break;
            case ui::VideoFillMode::AspectFill:
                view().setFill(VideoWidget::Fill::AspectFill);
                break;
            case ui::VideoFillMode::Resize:
                view().setFill(VideoWidget::Fill::Resize);
                break;
        }
        view().setShowsSlider(pane.showsPositionSlider());
        if (const auto& player = pane.player())
            view().setTiming(player->position(), player->duration());
        else
            view().setTiming(0, 0);
    }

  private:
    // The sink goes with the widget: the player it fed must not keep it.
    void detach() {
        QMediaPlayer* media = mediaPlayerOf(shown_.lock());
        if (media != nullptr && widget() != nullptr && media->videoSink() == view().sink())
            media->setVideoSink(nullptr);
        shown_.reset();
        if (widget() != nullptr)
            view().clearFrame();
    }

    std::weak_ptr<ui::Player> shown_;
};

}  // namespace

std::unique_ptr<Binding> bindPlayer(ui::PlayerPlaybackView& pane, HostContext& context) {
    return std::make_unique<PlayerBinding>(pane, context);
}

}  // namespace platform::qt
