// The playback pane: it shows the frames of its player's video sink; the slider seeks the
// model's player.

#include "platform/qt/accessibility.h"
#include "platform/qt/host_bindings.h"
#include "platform/qt/qt_media.h"
#include "platform/qt/widgets/video_widget.h"

namespace platform::qt {
namespace {

// Only a QtMediaSession yields a sink. Any other session, or no player, gives null, and showFrom
// receives that null.
QVideoSink* videoSinkOf(const std::shared_ptr<ui::Player>& player) {
    auto* session = player ? dynamic_cast<QtMediaSession*>(player->session()) : nullptr;
    return session != nullptr ? session->videoSink() : nullptr;
}

class PlayerBinding : public BindingOf<VideoWidget> {
  public:
    PlayerBinding(ui::PlayerPlaybackView& pane, HostContext& context) {
        // Seeks only while the pane lives and has a player; a sync is requested either way.
        view().onSeek = [node = pane.weak_from_this(), &context](double seconds) {
            if (auto pane = lockNode<ui::PlayerPlaybackView>(node); pane && pane->player())
                pane->player()->seek(seconds);
            context.requestSync();
        };
    }

    void apply(ui::View& node) override {
        auto& pane = static_cast<ui::PlayerPlaybackView&>(node);
        applyBackground(view(), pane);
        // shown_ is weak, so an expired old player compares as null. The widget is re-pointed only
        // when the pane's player really changes.
        if (pane.player() != shown_.lock()) {
            shown_ = pane.player();
            view().showFrom(videoSinkOf(pane.player()));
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
        accessibility::setName(view(), accessibility::playerName(pane));
        // With no player the slider shows zero of zero.
        if (const auto& player = pane.player())
            view().setTiming(player->position(), player->duration());
        else
            view().setTiming(0, 0);
    }

  private:
    // Weak, so a replaced player is not kept alive by the binding.
    std::weak_ptr<ui::Player> shown_;
};

}  // namespace

std::unique_ptr<Binding> bindPlayer(ui::PlayerPlaybackView& pane, HostContext& context) {
    return std::make_unique<PlayerBinding>(pane, context);
}

}  // namespace platform::qt
