/*
 * Encodes a uniform grey RGB buffer as JPEG with libjpeg-turbo at quality 90 and 4:4:4 sampling.
 * The row pitch is width * 3 bytes. The square form forwards to the width-by-height one, and a
 * failed compress returns an empty string.
 */
#include "tests/support/test_pictures.h"

#include <turbojpeg.h>

#include <vector>

namespace testing_support {

std::string greyJpeg(int side) {
    return greyJpeg(side, side);
}

std::string greyJpeg(int width, int height) {
    std::vector<unsigned char> rgb(std::size_t(width) * height * 3, 0x80);
    tjhandle encoder = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    const int failed = tjCompress2(encoder, rgb.data(), width, width * 3, height, TJPF_RGB, &out,
                                   &size, TJSAMP_444, 90, 0);
    std::string bytes = failed ? std::string() : std::string(reinterpret_cast<char*>(out), size);
    tjFree(out);
    tjDestroy(encoder);
    return bytes;
}

}  // namespace testing_support
