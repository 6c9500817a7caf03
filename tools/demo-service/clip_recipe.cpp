/*
 * Builds a single ffmpeg command line. filter gives one source chain per picture, and
 * ffmpegArguments joins the chains into one graph labelled [v0], [v1] and so on. It then adds one
 * H.264 MP4 output per label, so one run writes every file.
 */
#include "tools/demo-service/clip_recipe.h"

#include <array>
#include <cctype>

namespace demo {
namespace {

// Tiny on purpose: a few kilobytes each, made in a fraction of a second.
constexpr const char* kSource = ":size=320x240:rate=10:duration=2";
// Index 0 colours the no-signal picture; indexes 1 to 4 colour the cameras.
constexpr std::array<const char*, 5> kColours{"0x303030", "0x1f4e79", "0x2e7d32", "0xb71c1c",
                                              "0xe65100"};

// Only letters, digits and "-" reach a drawn text, so no filter syntax can slip in.
std::string drawable(const std::string& text) {
    std::string out;
    // Anything else becomes a space, so "AB_12" is drawn as "AB 12".
    for (char c : text)
        out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' ? c : ' ';
    return out;
}

std::string text(const std::string& words, int size, const std::string& colour,
                 const std::string& x, const std::string& y) {
    // The words go inside single quotes, which drawable and the fixed labels keep free of quote
    // characters.
    return ",drawtext=text='" + words + "':fontsize=" + std::to_string(size) +
           ":fontcolor=" + colour + ":x=" + x + ":y=" + y;
}

std::string filter(const ClipPicture& picture, bool labelled) {
    // A camera outside 1..4 gets the no-signal colour and text.
    int colour = picture.cam >= 1 && picture.cam <= 4 ? picture.cam : 0;
    std::string chain = std::string("color=c=") + kColours[colour] + kSource;
    if (!labelled)
        return chain;
    if (colour == 0)
        return chain + text("NO SIGNAL", 40, "white", "(w-tw)/2", "(h-th)/2");
    // The number and unit are centred and the clock sits at the bottom left, where \\: keeps the
    // colon of its format from ending the option. The mark's x is mod(t*120, w-tw), so it moves
    // 120 pixels a second and wraps at the right edge.
    return chain + text("CAM " + std::to_string(colour), 56, "white", "(w-tw)/2", "50") +
           text(drawable(picture.unit), 24, "white", "(w-tw)/2", "125") +
           text("%{pts\\:hms}", 20, "yellow", "10", "h-30") +
           text(">>", 28, "white", "'mod(t*120,w-tw)'", "175");
}

}  // namespace

std::vector<std::string> ffmpegArguments(const std::vector<ClipPicture>& pictures, bool labelled) {
    std::string graph;
    // Two pictures give "chain0[v0];chain1[v1]".
    for (std::size_t i = 0; i < pictures.size(); ++i)
        graph += (i ? ";" : "") + filter(pictures[i], labelled) + "[v" + std::to_string(i) + "]";
    std::vector<std::string> args{"ffmpeg", "-nostdin", "-hide_banner",    "-loglevel",
                                  "error",  "-y",       "-filter_complex", graph};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        // Each output maps its own label and ends with its path. +faststart puts the index at the
        // front, so a player can start before the download ends.
        std::vector<std::string> output{"-map",
                                        "[v" + std::to_string(i) + "]",
                                        "-c:v",
                                        "libx264",
                                        "-preset",
                                        "ultrafast",
                                        "-pix_fmt",
                                        "yuv420p",
                                        "-b:v",
                                        "80k",
                                        "-movflags",
                                        "+faststart",
                                        "-f",
                                        "mp4",
                                        pictures[i].output.string()};
        args.insert(args.end(), output.begin(), output.end());
    }
    return args;
}

}  // namespace demo
