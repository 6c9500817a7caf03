#include "platform/jpeg_decoder.h"

#include <turbojpeg.h>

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

PixelSize scaledSize(PixelSize full, std::optional<PixelSize> shownAt) {
    if (shownAt) {
        for (const tjscalingfactor factor : kReductions) {
            const PixelSize scaled{TJSCALED(full.width, factor), TJSCALED(full.height, factor)};
            if (scaled.width >= shownAt->width && scaled.height >= shownAt->height)
                return scaled;
        }
    }
    return full;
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
    const PixelSize size = scaledSize(full, shownAt);
    auto pixels = Picture::pixelBuffer(size.width, size.height);
    // A warning (a truncated file among them) fails the call too: half a picture is refused.
    // Progressive files are held to a bounded number of scans.
    if (tjDecompress2(handle, bytes, jpeg.size(), pixels.get(), size.width,
                      size.width * Picture::kBytesPerPixel, size.height, TJPF_RGBA,
                      TJFLAG_LIMITSCANS) != 0)
        return nullptr;
    return std::make_shared<const Picture>(size.width, size.height, std::move(pixels));
}

}  // namespace platform
