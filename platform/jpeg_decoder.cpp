#include "platform/jpeg_decoder.h"

#include <turbojpeg.h>

#include <vector>

namespace platform {
namespace {

// The decoder's reductions, the strongest first.
constexpr tjscalingfactor kReductions[] = {{1, 8}, {1, 4}, {1, 2}};

struct Decompressor {
    tjhandle handle = tjInitDecompress();
    ~Decompressor() {
        if (handle != nullptr)
            tjDestroy(handle);
    }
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
    Decompressor decompressor;
    if (decompressor.handle == nullptr || jpeg.empty())
        return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
    PixelSize full;
    int subsampling = 0, colorspace = 0;
    if (tjDecompressHeader3(decompressor.handle, bytes, jpeg.size(), &full.width, &full.height,
                            &subsampling, &colorspace) != 0 ||
        full.width <= 0 || full.height <= 0)
        return nullptr;
    const PixelSize size = scaledSize(full, shownAt);
    if (long(size.width) * size.height > kMaxDecodedPixels)
        return nullptr;
    std::vector<std::uint8_t> pixels(std::size_t(size.width) * size.height *
                                     Picture::kBytesPerPixel);
    // A warning (a truncated file among them) fails the call too: half a picture is refused.
    // Progressive files are held to a bounded number of scans.
    if (tjDecompress2(decompressor.handle, bytes, jpeg.size(), pixels.data(), size.width,
                      size.width * Picture::kBytesPerPixel, size.height, TJPF_RGBA,
                      TJFLAG_LIMITSCANS) != 0)
        return nullptr;
    return std::make_shared<const Picture>(size.width, size.height, std::move(pixels));
}

}  // namespace platform
