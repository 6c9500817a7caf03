#include "platform/jpeg_decoder.h"

#include <turbojpeg.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/picture_scaling.h"

namespace platform {
namespace {

// The decoder's reductions, the strongest first.
constexpr tjscalingfactor kReductions[] = {{1, 8}, {1, 4}, {1, 2}};

// A decompressor for one picture. A kept one would lend a picture without Huffman or
// quantization tables those of the picture before (libjpeg keeps them for abbreviated
// streams), so the same bytes would decode or fail depending on what came first. Only a
// fresh one gives such a picture the standard Huffman tables every time; making one costs
// little beside the decoding.
class Decompressor {
  public:
    Decompressor() : handle_(tjInitDecompress()) {}
    ~Decompressor() {
        if (handle_ != nullptr)
            tjDestroy(handle_);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;

    tjhandle handle() const { return handle_; }

  private:
    tjhandle handle_;
};

// The size `full` takes in `box` keeping its proportions, never larger than `full`; a box
// with no room says nothing.
PixelSize fittedSize(PixelSize full, PixelSize box) {
    if (box.width <= 0 || box.height <= 0)
        return full;
    const double scale =
        std::min({1.0, double(box.width) / full.width, double(box.height) / full.height});
    return {std::max(1, static_cast<int>(std::lround(full.width * scale))),
            std::max(1, static_cast<int>(std::lround(full.height * scale)))};
}

// The strongest reduction of `full` at most a tenth smaller than `wanted` on each side. The
// next one up would cost about a third more to decode and four times the pixels to shrink,
// for a sharpness that a stretch by a tenth does not visibly lose.
PixelSize reducedSize(PixelSize full, PixelSize wanted) {
    for (const tjscalingfactor factor : kReductions) {
        const PixelSize reduced{TJSCALED(full.width, factor), TJSCALED(full.height, factor)};
        if (reduced.width * 10 >= wanted.width * 9 && reduced.height * 10 >= wanted.height * 9)
            return reduced;
    }
    return full;
}

// Picture's format: 0xffRRGGBB words in the machine's byte order.
constexpr int kPixelFormat = std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB;

bool decompress(tjhandle handle, std::string_view jpeg, PixelSize size, std::uint8_t* into) {
    // A warning (a truncated file among them) fails the call too: half a picture is refused.
    // Progressive files are held to a bounded number of scans.
    return tjDecompress2(handle, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                         into, size.width, size.width * Picture::kBytesPerPixel, size.height,
                         kPixelFormat, TJFLAG_LIMITSCANS) == 0;
}

}  // namespace

std::shared_ptr<const Picture> decodeJpeg(std::string_view jpeg, std::optional<PixelSize> shownAt) {
    if (jpeg.empty())
        return nullptr;
    const Decompressor decompressor;
    tjhandle handle = decompressor.handle();
    if (handle == nullptr)
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
    PixelSize full;
    int subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(handle, bytes, jpeg.size(), &full.width, &full.height, &subsampling,
                            &colorspace) != 0 ||
        full.width <= 0 || full.height <= 0)
        return nullptr;
    // Counted at full size: a reduced progressive picture still holds all its coefficients.
    if (long(full.width) * full.height > kMaxDecodedPixels)
        return nullptr;
    const PixelSize wanted = shownAt ? fittedSize(full, *shownAt) : full;
    const PixelSize decoded = reducedSize(full, wanted);
    auto pixels = Picture::pixelBuffer(wanted.width, wanted.height);
    if (decoded == wanted) {
        if (!decompress(handle, jpeg, decoded, pixels.get()))
            return nullptr;
    } else {
        const auto reduced = Picture::pixelBuffer(decoded.width, decoded.height);
        if (!decompress(handle, jpeg, decoded, reduced.get()))
            return nullptr;
        resizePixels(reduced.get(), decoded, pixels.get(), wanted);
    }
    return std::make_shared<const Picture>(wanted.width, wanted.height, std::move(pixels), full);
}

}  // namespace platform
