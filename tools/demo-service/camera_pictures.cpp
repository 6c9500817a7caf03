/*
 * Draws synthetic camera pictures: a colour gradient per camera, the device serial, the camera
 * number, a ball moving back and forth, and a clock. These are encoded as JPEG with libjpeg-turbo.
 * CameraPictures checks the settings and the camera number, skips silent cameras, and asks Impl
 * for the Scene of that serial and camera, creating it on first use and evicting the least
 * recently used one past the bound. Each Scene keeps its background, redraws only the ball and the
 * clock when the moment changes, and otherwise returns its cached JPEG. In
 * firstWithTablesThenWithout mode a scene's first picture is progressive and later ones are passed
 * through withoutHuffmanTables.
 */
#include "tools/demo-service/camera_pictures.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>

#include "tools/demo-service/bitmap_font.h"
#include "tools/demo-service/canvas.h"
#include "tools/demo-service/jpeg_tables.h"

namespace demo {
namespace {

// Encoding starts at this quality and drops by 20 while the result exceeds kMaxPictureBytes: 70,
// 50, 30, then 10.
constexpr int kQuality = 70;
constexpr int kLowestQuality = 10;
// Seconds for one pass from ballLeft to ballRight; a full back-and-forth takes twice that.
constexpr double kBallCrossingSeconds = 4.0;
// Each scene holds two full pictures and an encode buffer; keep a bounded number.
constexpr std::size_t kMaxScenes = 64;

// One camera's colours; kSchemes is indexed by camera - 1.
struct Scheme {
    Rgb top, bottom, ball;
};

constexpr Scheme kSchemes[4] = {
    {{10, 40, 110}, {70, 140, 220}, {255, 220, 40}},   // blue sky, yellow ball
    {{10, 80, 30}, {110, 190, 90}, {250, 60, 60}},     // green field, red ball
    {{120, 40, 10}, {240, 150, 60}, {40, 220, 255}},   // amber, cyan ball
    {{50, 20, 80}, {150, 110, 180}, {240, 240, 240}},  // violet, white ball
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kShadow{0, 0, 0};
constexpr Rgb kPanel{20, 20, 20};

// Where things go, derived from the picture size.
struct Layout {
    // Every size scales with the height; h = 480 gives small 3, clock 4, digit 27, ballRadius 20,
    // ballY 326. ballRight is never below ballLeft, so in a very narrow picture the ball stays
    // put.
    explicit Layout(int w, int h)
        : small(std::max(1, h / 160)),
          clock(std::max(1, h / 120)),
          digit(std::max(1, h * 2 / 5 / kGlyphHeight)),
          ballRadius(std::max(2, h / 24)),
          ballY(h * 17 / 25),
          ballLeft(small * 3 + ballRadius),
          ballRight(std::max(ballLeft, w - small * 3 - ballRadius)),
          clockX(small * 3),
          clockY(h - textHeight(clock) - small * 3) {}

    Rect clockPanel() const {
        const int pad = small;
        // Sized for a ten-character clock text such as "12:34:56.7", with one small unit of
        // padding on every side.
        return {clockX - pad, clockY - pad, textWidth("00:00:00.0", clock) + 2 * pad,
                textHeight(clock) + 2 * pad};
    }

    int small, clock, digit, ballRadius, ballY, ballLeft, ballRight, clockX, clockY;
};

// The parts of a picture that follow time; equal moments make identical pictures.
struct Moment {
    int ballX = 0;
    std::string clock;
    // The defaulted comparison covers both the ball position and the clock text; picture() reuses
    // the last JPEG only when both match.
    bool operator==(const Moment&) const = default;
};

std::string clockText(double seconds) {
    const auto whole = static_cast<std::time_t>(std::floor(seconds));
    // Tenths are truncated, so 12.96 seconds shows tenth 9 of second 12, never rounding into the
    // next second.
    const int tenths = static_cast<int>((seconds - std::floor(seconds)) * 10);
    std::tm local{};
    // The clock shows the process's local time.
    localtime_r(&whole, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%d", local.tm_hour, local.tm_min, local.tm_sec,
                  tenths);
    return text;
}

Moment momentAt(const Layout& layout, int camera, double seconds) {
    if (camera == kStillCamera)
        seconds = std::floor(seconds / kStillSeconds) * kStillSeconds;
    // The ball goes back and forth; each camera is at its own point of the path.
    const double phase = std::fmod(seconds / kBallCrossingSeconds + camera * 0.37, 2.0);
    const double along = phase < 1.0 ? phase : 2.0 - phase;
    // along 0 puts the ball at ballLeft and 1 at ballRight.
    const int x = layout.ballLeft +
                  static_cast<int>(std::lround(along * (layout.ballRight - layout.ballLeft)));
    return {x, clockText(seconds)};
}

void drawShadowedText(Canvas& canvas, int x, int y, std::string_view text, int scale) {
    // The shadow sits a quarter of the scale down and right, at least one pixel.
    const int offset = std::max(1, scale / 4);
    drawText(canvas, x + offset, y + offset, text, scale, kShadow);
    drawText(canvas, x, y, text, scale, kWhite);
}

// The still parts: colours, the device, the camera number and the clock's panel.
Canvas background(int width, int height, const Layout& layout, const std::string& serial,
                  int camera) {
    // camera must be 1 to 4 here; CameraPictures::picture checks that before any scene is made.
    const Scheme& scheme = kSchemes[camera - 1];
    Canvas canvas(width, height);
    canvas.verticalGradient(scheme.top, scheme.bottom);
    // A dark band along the ball's path, reaching `small` pixels beyond the ball above and below.
    canvas.fill({0, layout.ballY - layout.ballRadius - layout.small, width,
                 2 * (layout.ballRadius + layout.small)},
                kPanel);
    const int margin = layout.small * 3;
    drawShadowedText(canvas, margin, margin, "SN " + serial, layout.small);
    const std::string label = "CAMERA " + std::to_string(camera);
    // The camera label is right-aligned, one text line plus a gap below the serial.
    drawShadowedText(canvas, width - margin - textWidth(label, layout.small),
                     margin + textHeight(layout.small) + layout.small, label, layout.small);
    const std::string digit = std::to_string(camera);
    // The large digit is centred horizontally, an eighth of the height from the top.
    drawShadowedText(canvas, (width - textWidth(digit, layout.digit)) / 2, height / 8, digit,
                     layout.digit);
    canvas.fill(layout.clockPanel(), kPanel);
    if (camera == kStillCamera)
        drawText(canvas, layout.clockPanel().x + layout.clockPanel().w + margin, layout.clockY,
                 "STILL", layout.clock, kWhite);
    return canvas;
}

// One camera of one device: its background, the picture being drawn and the last JPEG.
class Scene {
  public:
    // The second compressor exists only in tables mode. capacity_ is libjpeg-turbo's worst-case
    // size for this picture at 4:2:0, so every encoding fits buffer_.
    Scene(int width, int height, const std::string& serial, int camera,
          bool firstWithTablesThenWithout)
        : camera_(camera),
          firstWithTablesThenWithout_(firstWithTablesThenWithout),
          layout_(width, height),
          background_(background(width, height, layout_, serial, camera)),
          canvas_(background_),
          compressor_(tjInitCompress()),
          progressiveCompressor_(firstWithTablesThenWithout ? tjInitCompress() : nullptr),
          capacity_(tjBufSize(width, height, TJSAMP_420)),
          buffer_(tjAlloc(static_cast<int>(capacity_))) {
        if (!compressor_ || !buffer_ || (firstWithTablesThenWithout && !progressiveCompressor_))
            throw std::runtime_error("cannot set up the JPEG encoder");
    }
    ~Scene() {
        tjFree(buffer_);
        tjDestroy(compressor_);
        if (progressiveCompressor_)
            tjDestroy(progressiveCompressor_);
    }
    // Copies would free the same buffer and handles twice; scenes are shared through shared_ptr
    // instead.
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    std::string picture(double seconds) {
        // canvas_, buffer_ and the compressors are reused between calls, so one scene draws and
        // encodes for one caller at a time; different scenes can work in parallel.
        std::lock_guard lock(mutex_);
        Moment moment = momentAt(layout_, camera_, seconds);
        // The same moment as last time returns the stored JPEG without drawing or encoding.
        if (moment == last_)
            return jpeg_;
        draw(moment);
        jpeg_ =
            firstWithTablesThenWithout_ ? encodeFirstWithTablesThenWithout() : encode(compressor_);
        // last_ changes only after a successful encode, so a call that threw is redrawn next time.
        last_ = std::move(moment);
        return jpeg_;
    }

    // Stamped from Impl's rising counter and compared when choosing a scene to evict.
    std::uint64_t lastUse = 0;  // guarded by the owner's lock

  private:
    // Only the ball and the clock change: restore their areas, then draw them anew.
    void draw(const Moment& moment) {
        // Restoring last time's ball area and the clock panel from the background erases the old
        // ball and clock before the new ones are drawn.
        canvas_.copyFrom(background_, ballArea_);
        canvas_.copyFrom(background_, layout_.clockPanel());
        const int r = layout_.ballRadius;
        canvas_.fillDisc(moment.ballX, layout_.ballY, r, kSchemes[camera_ - 1].ball);
        // The disc's bounding box, 2r + 1 pixels each way: r 20 at x 100 covers x 80 to 120.
        ballArea_ = {moment.ballX - r, layout_.ballY - r, 2 * r + 1, 2 * r + 1};
        drawText(canvas_, layout_.clockX, layout_.clockY, moment.clock, layout_.clock, kWhite);
    }

    std::string encodeFirstWithTablesThenWithout() {
        // Only the very first picture is progressive; every later one is a baseline encoding
        // passed through withoutHuffmanTables.
        if (!encodedBefore_) {
            encodedBefore_ = true;
            return encode(progressiveCompressor_, TJFLAG_PROGRESSIVE);
        }
        return withoutHuffmanTables(encode(compressor_));
    }

    // A progressive encoding leaves optimized tables set in its compressor, so it has one
    // of its own: the other keeps the standard tables an abbreviated picture relies on.
    std::string encode(tjhandle compressor, int flags = 0) {
        // Quality steps down until the JPEG fits kMaxPictureBytes; at 10 any size is returned, so
        // the loop always ends.
        for (int quality = kQuality;; quality = std::max(kLowestQuality, quality - 20)) {
            unsigned char* out = buffer_;
            unsigned long size = capacity_;
            // TJFLAG_NOREALLOC makes libjpeg-turbo write into buffer_ instead of allocating, which
            // relies on capacity_ being the worst case.
            if (tjCompress2(compressor, canvas_.data(), canvas_.width(), canvas_.pitch(),
                            canvas_.height(), TJPF_RGB, &out, &size, TJSAMP_420, quality,
                            TJFLAG_NOREALLOC | TJFLAG_FASTDCT | flags) != 0)
                throw std::runtime_error(tjGetErrorStr2(compressor));
            // The bytes are copied out because the next encode overwrites buffer_.
            if (size <= kMaxPictureBytes || quality == kLowestQuality)
                return std::string(reinterpret_cast<const char*>(out), size);
        }
    }

    const int camera_;
    const bool firstWithTablesThenWithout_;
    bool encodedBefore_ = false;
    // Members are initialised in declaration order, and background_'s initialiser reads layout_,
    // so layout_ must stay declared before background_, and background_ before canvas_.
    const Layout layout_;
    const Canvas background_;
    Canvas canvas_;
    tjhandle compressor_;
    tjhandle progressiveCompressor_;
    unsigned long capacity_;
    unsigned char* buffer_;
    std::mutex mutex_;
    Rect ballArea_;
    Moment last_;
    std::string jpeg_;
};

}  // namespace

struct CameraPictures::Impl {
    std::mutex mutex;
    // Keyed by serial and camera.
    std::map<std::pair<std::string, int>, std::shared_ptr<Scene>> scenes;
    std::uint64_t uses = 0;

    std::shared_ptr<Scene> scene(const PictureSettings& settings, const std::string& serial,
                                 int camera) {
        std::lock_guard lock(mutex);
        // operator[] inserts an empty slot first, so the size checked next already counts the new
        // key. With 64 scenes plus it, 65 > 64 evicts one, and eviction skips the new empty slot.
        auto& slot = scenes[{serial, camera}];
        if (!slot) {
            if (scenes.size() > kMaxScenes)
                evictLeastRecentlyUsed();
            slot = std::make_shared<Scene>(settings.width, settings.height, serial, camera,
                                           settings.firstWithTablesThenWithout);
        }
        // Each call stamps its scene with the next counter value, so the smallest stamp marks the
        // least recently used scene.
        slot->lastUse = ++uses;
        // A caller holding this shared_ptr keeps its scene alive even if it is evicted meanwhile.
        return slot;
    }

    void evictLeastRecentlyUsed() {
        auto oldest = scenes.end();
        for (auto it = scenes.begin(); it != scenes.end(); ++it)
            if (it->second &&
                (oldest == scenes.end() || it->second->lastUse < oldest->second->lastUse))
                oldest = it;
        if (oldest != scenes.end())
            scenes.erase(oldest);
    }
};

CameraPictures::CameraPictures(PictureSettings settings)
    : settings_(std::move(settings)), impl_(std::make_unique<Impl>()) {
    // Each side must lie in 16 to 4096 and the area must be at most 2,073,600 pixels, so 4096x16
    // passes and 2000x1100 fails.
    const auto fits = [](int side) { return side >= 16 && side <= 4096; };
    if (!fits(settings_.width) || !fits(settings_.height) ||
        settings_.width * settings_.height > 1920 * 1080)
        throw std::invalid_argument("picture size must lie between 16x16 and 1920x1080");
}

CameraPictures::~CameraPictures() = default;

std::string CameraPictures::picture(const std::string& serial, int camera, double seconds) {
    // The four cameras match the four colour schemes, indexed by camera - 1.
    if (camera < 1 || camera > 4)
        throw std::out_of_range("cameras are numbered 1 to 4");
    // A silent camera returns an empty string and never gets a scene.
    if (isSilent(serial, camera))
        return {};
    return impl_->scene(settings_, serial, camera)->picture(seconds);
}

bool CameraPictures::isSilent(const std::string& serial, int camera) const {
    return settings_.silentCameras.count({serial, camera}) > 0;
}

}  // namespace demo
