/*
 * Runs a screen of four video panes. viewDidLoad finds the panes, turns each slot's optional URL
 * text into a playable URL through getURL (or uses the no-signal URL), and starts one observed
 * player per slot. Each status change comes back through observeValueForKeyPath. That method puts
 * a ready player into its pane and starts it, replaces a failed one with a no-signal player, and
 * lays all panes out again from the view's bounds. The observations end with the screen's scope,
 * and both a cancel hook and the destructor pause the players through stopPlayers.
 */
#include "video/four_videos_view_controller.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "platform/environment.h"
#include "platform/log.h"
#include "service/endpoints.h"
#include "service/service_settings.h"

using platform::ui::Player;
using platform::ui::PlayerPlaybackView;
using platform::ui::Rect;

namespace {

bool startsWithNoCase(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits after the '%', and anything else is copied as it stands,
        // so "a%20b" gives "a b" while "%zz" or a trailing "%4" stays unchanged.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit((unsigned char)text[i + 1]) &&
            std::isxdigit((unsigned char)text[i + 2])) {
            out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
            // Skips the two digits just decoded; the loop's own ++i then moves past them.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A path as the path of a file:// URL.
std::string fileURL(const std::string& path) {
    static constexpr std::string_view kKept = "-._~!$&'()*+,;=:@/";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path) {
        // Letters, digits and the kept punctuation stay as they are. Every other byte, including
        // each byte of a multibyte UTF-8 character, becomes %XX in upper-case hex, so a space
        // gives "%20".
        if (std::isalnum(c) != 0 || kKept.find(static_cast<char>(c)) != std::string_view::npos) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

}  // namespace

FourVideosViewController::FourVideosViewController() : ViewController("FourVideosViewController") {}

FourVideosViewController::~FourVideosViewController() {
    stopPlayers();
}

void FourVideosViewController::viewDidLoad() {
    const std::optional<std::string>* texts[4] = {&mux_cams_urls0, &mux_cams_urls1, &mux_cams_urls2,
                                                  &mux_cams_urls3};
    PlayerPlaybackView** panes[4] = {&mPlaybackView1, &mPlaybackView2, &mPlaybackView3,
                                     &mPlaybackView4};
    // Pane k is looked up by the name "mPlaybackView" plus k+1, so slot 0 pairs with
    // "mPlaybackView1". A slot with no text plays the no-signal clip.
    for (int k = 0; k < 4; ++k) {
        *panes[k] = view().find<PlayerPlaybackView>("mPlaybackView" + std::to_string(k + 1));
        startPlayer(k, texts[k]->has_value() ? getURL(**texts[k]) : noSignalURL());
    }
    stopOnLeave_ = scope().addCancelHook([this] { stopPlayers(); });
    // strtod reads only the leading number of the version string, so "7.1.2" gives 7.1. A string
    // with no leading number gives 0 and leaves the top-bar setting alone.
    const double systemVersion = std::strtod(platform::env().device.systemVersion.c_str(), nullptr);
    if (systemVersion >= 7.0)
        setExtendsUnderTopBar(false);
}

std::string FourVideosViewController::noSignalURL() {
    return service::baseURL() + service::endpoints::kNoSignalClip;
}

// The new player and its observation replace the slot's previous ones in their members. endWith
// ties the new observation's end to the screen's scope.
void FourVideosViewController::startPlayer(int k, const std::string& url) {
    std::shared_ptr<Player>* players[4] = {&mPlayer1, &mPlayer2, &mPlayer3, &mPlayer4};
    *players[k] = Player::create(url);
    statusObservations_[k] =
        (*players[k])->observeStatus([this](Player& player) { observeValueForKeyPath(player); });
    statusObservations_[k].endWith(scope());
}

std::string FourVideosViewController::getURL(const std::string& text) const {
    if (text.find("file:") != std::string::npos) {
        const std::size_t slash = text.find_last_of('/');
        const std::string name =
            percentDecoded(slash == std::string::npos ? text : text.substr(slash + 1));
        // Only a plain name inside the documents directory.
        if (name.empty() || name == "." || name == ".." ||
            name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
            return "";
        // The decoded name is joined to the current documents directory and encoded again as a
        // file URL, so "a b.mp4" becomes ".../a%20b.mp4".
        return fileURL((platform::env().documentsDirectory / name).string());
    }
    // Schemes are matched regardless of case; any other text gives "".
    if (startsWithNoCase(text, "http://") || startsWithNoCase(text, "https://"))
        return text;
    return "";
}

void FourVideosViewController::observeValueForKeyPath(Player& player) {
    const auto players = this->players();
    const auto panes = playbackViews();
    // Only the slot holding the reporting player changes. The layout below still runs on every
    // report.
    for (int k = 0; k < 4; ++k) {
        if (players[k].get() != &player)
            continue;
        if (player.status() == platform::PlayerStatus::ReadyToPlay && panes[k] != nullptr) {
            panes[k]->setPlayer(players[k]);
            players[k]->play();
        } else if (player.status() == platform::PlayerStatus::Failed) {
            // Its clip cannot be played (not loaded, or stopped short): the pane leaves it and
            // plays the no-signal clip, as a slot without a clip does. A no-signal clip that
            // fails itself leaves the pane empty.
            if (panes[k] != nullptr && panes[k]->player() == players[k])
                panes[k]->setPlayer(nullptr);
            // Without this comparison, a failing no-signal player would start another no-signal
            // player each time it failed.
            if (player.url() != noSignalURL())
                startPlayer(k, noSignalURL());
        }
    }
    const auto frames = paneFrames(view().bounds());
    for (int k = 0; k < 4; ++k) {
        if (panes[k] == nullptr)
            continue;
        panes[k]->setFrame(frames[k]);
        panes[k]->setVideoFillMode(platform::ui::VideoFillMode::Resize);
    }
    for (int k = 0; k < 3; ++k)
        platform::logf("Rect%d: %@", k + 1, platform::ui::rectText(frames[k]));
}

// Example for bounds 320×480 at the origin: band is 120, width 314 and height 117, so the panes
// start at y = 3, 123, 243 and 363, with 3 points between them.
std::array<Rect, 4> FourVideosViewController::paneFrames(const Rect& bounds) {
    const double band = std::trunc(bounds.height * 0.25);
    const double width = std::trunc(bounds.width - 6);
    const double height = band - 3;
    std::array<Rect, 4> frames;
    for (int k = 0; k < 4; ++k)
        frames[k] = {bounds.x + 3, bounds.y + 3 + k * band, width, height};
    return frames;
}

// The observations end before the players pause. Slots that never got a player are skipped.
void FourVideosViewController::stopPlayers() {
    for (auto& observation : statusObservations_)
        observation.end();
    for (const auto& player : players())
        if (player)
            player->pause();
}
