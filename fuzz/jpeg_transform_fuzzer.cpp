// The eight turns and mirrors of a JPEG (the first byte picks one, the rest is
// the file), lossless where the size allows, else encoded anew. A result says its
// size, with the sides swapped as the operation says. One encoded anew from a
// cleanly decoding original decodes cleanly to the original's pixels moved as the
// operation says (the same brightness within 16 grey levels and, from quality
// 50 up, a mean difference within 40). A refused transform gives no bytes at all.
#include "jpeg_pictures.h"
#include "services/metadata/jpeg_transform.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace tarvik;

namespace {

// Where pixel (x, y) of a `width` by `height` picture lands under `op`.
std::pair<int, int> moved(JpegTransform::Op op, int x, int y, int width, int height)
{
    using Op = JpegTransform::Op;
    switch (op) {
    case Op::None: return {x, y};
    case Op::FlipH: return {width - 1 - x, y};
    case Op::FlipV: return {x, height - 1 - y};
    case Op::Transpose: return {y, x};
    case Op::Transverse: return {height - 1 - y, width - 1 - x};
    case Op::Rot90: return {height - 1 - y, x};
    case Op::Rot180: return {width - 1 - x, height - 1 - y};
    case Op::Rot270: return {y, width - 1 - x};
    }
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const auto op = JpegTransform::Op(data[0] % 8);
    const QByteArray jpeg(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    if (fuzz_checks::tooLarge(jpeg))
        return 0;
    const JpegTransform::Result result = JpegTransform::apply(jpeg, op);
    (void)JpegTransform::estimatedQuality(jpeg);
    if (!result.error.isEmpty()) {
        if (!result.jpeg.isEmpty())
            std::abort();
        return 0;
    }
    const std::optional<fuzz_checks::Picture> before = fuzz_checks::pictureOf(jpeg, true);
    const std::optional<fuzz_checks::Picture> after = fuzz_checks::pictureOf(result.jpeg, true);
    if (!after) {
        std::fprintf(stderr, "the result (%s, %lld bytes) does not say its size\n",
                     result.lossless ? "lossless" : "encoded anew", (long long)result.jpeg.size());
        std::abort();
    }
    if (!before)
        return 0;
    const bool swap = JpegTransform::swapsAxes(op);
    if (after->width != (swap ? before->height : before->width)
        || after->height != (swap ? before->width : before->height))
        std::abort();
    // The lossless path is libjpeg-turbo's own, and on damaged data its result need
    // not show what its decoder made of the original (jpegtran gives the same);
    // the pixels are compared where our code moved them, in a new encoding.
    if (before->grey.empty() || result.lossless)
        return 0;
    if (after->grey.empty()) {
        std::fprintf(stderr, "the new encoding does not decode cleanly: %s\n",
                     after->problem.c_str());
        std::abort();
    }
    double difference = 0, brightnessBefore = 0, brightnessAfter = 0;
    for (int y = 0; y < before->height; ++y) {
        for (int x = 0; x < before->width; ++x) {
            const auto [nx, ny] = moved(op, x, y, before->width, before->height);
            const int a = before->grey[size_t(y) * size_t(before->width) + size_t(x)];
            const int b = after->grey[size_t(ny) * size_t(after->width) + size_t(nx)];
            difference += std::abs(a - b);
            brightnessBefore += a;
            brightnessAfter += b;
        }
    }
    const double pixels = double(before->width) * before->height;
    // Below quality 50 a new encoding may lose too much for the pixels to compare.
    const bool fine = JpegTransform::estimatedQuality(jpeg).value_or(92) >= 50;
    if (std::fabs(brightnessBefore - brightnessAfter) / pixels > 16
        || (fine && difference / pixels > 40)) {
        std::fprintf(stderr, "%dx%d: mean difference %.2f, brightness %.2f against %.2f\n",
                     before->width, before->height, difference / pixels,
                     brightnessAfter / pixels, brightnessBefore / pixels);
        std::abort();
    }
    return 0;
}
