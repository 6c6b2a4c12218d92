/*
 * Turns or mirrors a JPEG, first by rearranging its compressed blocks and, if that fails, by
 * decoding, moving the pixels and encoding again. apply() lets the parsed frame refuse the input,
 * then asks libjpeg-turbo for a perfect transform; reencode() is the fallback and takes its
 * quality from the file's own quantization table. The geometry rests on one table of 2x2 matrices
 * indexed by Op: then() multiplies them, swapsAxes() reads them and turnPixels() maps coordinates
 * with them. The calls share no mutable state, and the library handles and buffers live only as
 * long as the call that made them.
 */
#include "services/metadata/jpeg_transform.h"

#include "services/metadata/jpeg_frame.h"

#include <QtEndian>

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace tarvik {

namespace {

using Matrix = std::array<int, 4>; // x' = a x + b y, y' = c x + d y (y pointing down)

// The order must stay that of JpegTransform::Op: an Op is used as the index here, and then() casts
// the index it finds back to an Op.
constexpr std::array<Matrix, 8> matrices = {{
    {1, 0, 0, 1},   // none
    {-1, 0, 0, 1},  // flip horizontally
    {1, 0, 0, -1},  // flip vertically
    {0, 1, 1, 0},   // transpose
    {0, -1, -1, 0}, // transverse
    {0, -1, 1, 0},  // 90 degrees clockwise
    {-1, 0, 0, -1}, // 180 degrees
    {0, 1, -1, 0},  // 270 degrees clockwise
}};

// Owns one TurboJPEG handle and destroys it on each return path. The handle is null when its init
// call failed, so callers test it before they ask for error().
struct TurboHandle
{
    tjhandle handle;
    explicit TurboHandle(tjhandle h) : handle(h) {}
    ~TurboHandle()
    {
        if (handle)
            tjDestroy(handle);
    }
    QString error() const { return QString::fromLocal8Bit(tjGetErrorStr2(handle)); }
};

// Starts as null and zero so that TurboJPEG allocates the output itself; that memory has to go
// back through tjFree. bytes() makes a deep copy, which outlives the buffer.
struct TjBuffer
{
    unsigned char *data = nullptr;
    unsigned long size = 0;
    ~TjBuffer() { tjFree(data); }
    QByteArray bytes() const { return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)); }
};

const auto *bytesOf(const QByteArray &jpeg)
{
    return reinterpret_cast<const unsigned char *>(jpeg.constData());
}

bool isProgressive(const QByteArray &jpeg)
{
    const std::optional<JpegFrame> frame = JpegFrame::of(jpeg);
    return frame && frame->progressive;
}

// The sampling that keeps the chroma resolution of each axis when they swap.
int turnedSubsampling(int subsampling, bool swap)
{
    if (!swap)
        return subsampling;
    // 4:2:2 halves the chroma across, so after a swap it has to be halved down, which is 4:4:0,
    // and the reverse. 4:2:0 and 4:4:4 treat both axes alike and stay as they are.
    if (subsampling == TJSAMP_422)
        return TJSAMP_440;
    if (subsampling == TJSAMP_440)
        return TJSAMP_422;
    return subsampling;
}

// The lossy path: decode to tightly packed pixels, move them with turnPixels(), compress again.
// result.lossless keeps its default of false, which tells JpegRotation::turn to take the Adobe
// marker from the new encoding.
JpegTransform::Result reencode(const QByteArray &jpeg, JpegTransform::Op op)
{
    JpegTransform::Result result;
    TurboHandle decoder(tjInitDecompress());
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (!decoder.handle
        || tjDecompressHeader3(decoder.handle, bytesOf(jpeg), jpeg.size(), &width, &height,
                               &subsampling, &colorspace) != 0) {
        result.error = decoder.handle ? decoder.error() : QStringLiteral("out of memory");
        return result;
    }
    // Gray stays one channel and both four-component colour spaces decode to CMYK, so no picture
    // is forced through RGB and `channels` matches what the encoder is given later.
    const int format = colorspace == TJCS_GRAY ? TJPF_GRAY
        : (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) ? TJPF_CMYK : TJPF_RGB;
    const int channels = tjPixelSize[format];
    // Multiplied as size_t because the product can pass the range of int: 30000 x 30000 x 3 is 2.7
    // billion.
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * size_t(channels));
    if (tjDecompress2(decoder.handle, bytesOf(jpeg), jpeg.size(), pixels.data(), width, 0,
                      height, format, TJFLAG_ACCURATEDCT) != 0) {
        result.error = decoder.error();
        return result;
    }
    const bool swap = JpegTransform::swapsAxes(op);
    const int newWidth = swap ? height : width;
    const int newHeight = swap ? width : height;
    std::vector<unsigned char> turned(pixels.size());
    JpegTransform::turnPixels(pixels.data(), turned.data(), width, height, channels, op);
    const int quality = JpegTransform::estimatedQuality(jpeg).value_or(92);
    TurboHandle encoder(tjInitCompress());
    TjBuffer out;
    const int sampling = format == TJPF_GRAY ? TJSAMP_GRAY : turnedSubsampling(subsampling, swap);
    const int flags = TJFLAG_ACCURATEDCT | (isProgressive(jpeg) ? TJFLAG_PROGRESSIVE : 0);
    if (!encoder.handle
        || tjCompress2(encoder.handle, turned.data(), newWidth, 0, newHeight, format, &out.data,
                       &out.size, sampling, quality, flags) != 0) {
        result.error = encoder.handle ? encoder.error() : QStringLiteral("out of memory");
        return result;
    }
    result.jpeg = out.bytes();
    return result;
}

// The standard luminance table of the JPEG specification, in zigzag order as
// a DQT segment stores it.
constexpr std::array<int, 64> standardLuminance = {
    16, 11, 12, 14, 12, 10, 16, 14, 13, 14, 18, 17, 16, 19, 24, 40,
    26, 24, 22, 22, 24, 49, 35, 37, 29, 40, 58, 51, 61, 60, 57, 51,
    56, 55, 64, 72, 92, 78, 64, 68, 87, 69, 55, 56, 80, 109, 81, 87,
    95, 98, 103, 104, 103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};

// Table 0 of the first DQT segment that defines it.
std::optional<std::array<int, 64>> luminanceTable(const QByteArray &jpeg)
{
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && uchar(jpeg[at]) == 0xFF) {
        const uchar marker = uchar(jpeg[at + 1]);
        const qsizetype length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        if (marker == 0xDA || length < 2 || at + 2 + length > jpeg.size())
            return std::nullopt;
        if (marker == 0xDB) {
            qsizetype p = at + 4;
            const qsizetype end = at + 2 + length;
            // One segment may hold several tables, each a byte of precision and id followed by 64
            // or 128 bytes. With two 8-bit tables the length is 2 + 2 * 65 = 132, and p steps from
            // at + 4 to at + 69 and then to `end`.
            while (p < end) {
                const int precision = uchar(jpeg[p]) >> 4;
                const int id = uchar(jpeg[p]) & 0x0F;
                const qsizetype size = 64 * (precision ? 2 : 1);
                if (p + 1 + size > end)
                    return std::nullopt;
                if (id == 0) {
                    std::array<int, 64> table {};
                    for (int i = 0; i < 64; ++i) {
                        table[size_t(i)] = precision
                            ? qFromBigEndian<quint16>(jpeg.constData() + p + 1 + 2 * i)
                            : uchar(jpeg[p + 1 + i]);
                    }
                    return table;
                }
                p += 1 + size;
            }
        }
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

// Tries each quality from 1 to 100, scales the standard table by it and keeps the one with the
// smallest sum of absolute differences. For quality 75 the scale is 200 - 150 = 50, so the first
// entry becomes (16 * 50 + 50) / 100 = 8; for quality 25 the scale is 200 and it becomes 32.
std::optional<int> JpegTransform::estimatedQuality(const QByteArray &jpeg)
{
    const std::optional<std::array<int, 64>> table = luminanceTable(jpeg);
    if (!table)
        return std::nullopt;
    int best = 92;
    long bestDistance = -1;
    for (int quality = 1; quality <= 100; ++quality) {
        const long scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
        long distance = 0;
        for (size_t i = 0; i < 64; ++i) {
            const long value = std::clamp((standardLuminance[i] * scale + 50) / 100, 1L, 255L);
            distance += std::labs(value - (*table)[i]);
        }
        // The strict comparison keeps the lowest quality when several are equally near.
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = quality;
        }
    }
    return best;
}

// Column vectors are multiplied from the left, so `second` is the left factor. Rot90 after Rot90
// gives {-1, 0, 0, -1}, which is Rot180; Rot90 after FlipH gives {0, -1, -1, 0}, which is
// Transverse.
JpegTransform::Op JpegTransform::then(Op first, Op second)
{
    const Matrix a = matrices[size_t(second)];
    const Matrix b = matrices[size_t(first)];
    const Matrix product = {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3],
                            a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3]};
    for (size_t i = 0; i < matrices.size(); ++i) {
        if (matrices[i] == product)
            return Op(i);
    }
    return Op::None;
}

JpegTransform::Op JpegTransform::fromOrientation(int orientation)
{
    switch (orientation) {
    case 2: return Op::FlipH;
    case 3: return Op::Rot180;
    case 4: return Op::FlipV;
    case 5: return Op::Transpose;
    case 6: return Op::Rot90;
    case 7: return Op::Transverse;
    case 8: return Op::Rot270;
    // Orientation 1 and values outside 1 to 8 both mean that nothing is to be turned.
    default: return Op::None;
    }
}

int JpegTransform::toOrientation(Op op)
{
    for (int orientation = 1; orientation <= 8; ++orientation) {
        if (fromOrientation(orientation) == op)
            return orientation;
    }
    return 1;
}

void JpegTransform::turnPixels(const unsigned char *from, unsigned char *to, int width,
                               int height, int bytesPerPixel, Op op)
{
    const Matrix m = matrices[size_t(op)];
    const int newWidth = swapsAxes(op) ? height : width;
    // A negative coefficient sends coordinates below zero, and the shift brings them back to start
    // at 0. For Rot90 of a 3 x 2 picture shiftX is 1 and shiftY is 0, so pixel (0, 0) lands at (1,
    // 0), the top right corner of the 2 x 3 result.
    const int shiftX = (m[0] < 0 ? width - 1 : 0) + (m[1] < 0 ? height - 1 : 0);
    const int shiftY = (m[2] < 0 ? width - 1 : 0) + (m[3] < 0 ? height - 1 : 0);
    const size_t pixel = size_t(bytesPerPixel);
    for (int y = 0; y < height; ++y) {
        const unsigned char *source = from + size_t(y) * size_t(width) * pixel;
        for (int x = 0; x < width; ++x, source += pixel) {
            const int nx = m[0] * x + m[1] * y + shiftX;
            const int ny = m[2] * x + m[3] * y + shiftY;
            std::copy_n(source, pixel, to + (size_t(ny) * size_t(newWidth) + size_t(nx)) * pixel);
        }
    }
}

bool JpegTransform::swapsAxes(Op op)
{
    return matrices[size_t(op)][0] == 0;
}

// Partial blocks can sit only at the right and bottom edges, so an edge must be whole if the
// operation moves it to the left or top. With 16-pixel units a width of 1000 leaves 8 over and
// rules out FlipH and Rot270, while 1008 allows them.
bool JpegTransform::isPerfect(const QByteArray &jpeg, Op op)
{
    const std::optional<JpegFrame> frame = JpegFrame::of(jpeg);
    if (!frame)
        return false;
    const bool wholeColumns = frame->width % frame->mcuWidth == 0;
    const bool wholeRows = frame->height % frame->mcuHeight == 0;
    switch (op) {
    case Op::None:
    case Op::Transpose:
        return true;
    case Op::FlipH:
    case Op::Rot270:
        return wholeColumns;
    case Op::FlipV:
    case Op::Rot90:
        return wholeRows;
    case Op::Transverse:
    case Op::Rot180:
        return wholeColumns && wholeRows;
    }
    return false;
}

JpegTransform::Result JpegTransform::apply(const QByteArray &jpeg, Op op)
{
    // Judged before libjpeg allocates for the declared size.
    if (const std::optional<JpegFrame> frame = JpegFrame::of(jpeg)) {
        if (const QString refusal = frame->refusal(jpeg.size()); !refusal.isEmpty())
            return {{}, refusal, false};
    }
    TurboHandle transformer(tjInitTransform());
    if (!transformer.handle)
        return {{}, QStringLiteral("out of memory"), false};
    tjtransform transform {};
    transform.op = int(op);
    // The markers are put back by the caller, byte for byte.
    transform.options = TJXOPT_PERFECT | TJXOPT_COPYNONE
        | (isProgressive(jpeg) ? TJXOPT_PROGRESSIVE : 0);
    TjBuffer out;
    // Any failure here leads to reencode(), not just an imperfect size, so for data that cannot be
    // decoded the caller sees the decoder's error.
    if (tjTransform(transformer.handle, bytesOf(jpeg), jpeg.size(), 1, &out.data, &out.size,
                    &transform, 0) == 0) {
        return {out.bytes(), {}, true};
    }
    // Partial blocks at an edge that would move: only a new encoding keeps every pixel.
    return reencode(jpeg, op);
}

} // namespace tarvik
