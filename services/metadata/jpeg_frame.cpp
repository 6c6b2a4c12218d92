/*
 * Reads the size and coding of a JPEG from its frame header and judges whether decoding it is
 * reasonable. of() walks the segments until it meets a frame header and derives the block counts
 * from the sampling factors; refusal() then weighs those figures against the memory cap and the
 * file's length, without touching pixel data.
 */
#include "services/metadata/jpeg_frame.h"

#include "services/metadata/jpeg_markers.h"

#include <QtEndian>

#include <algorithm>

namespace tarvik {

namespace {

bool isFrameMarker(uchar marker)
{
    // SOF0–SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
        && marker != 0xCC;
}

qint64 ceilDiv(qint64 a, qint64 b)
{
    return (a + b - 1) / b;
}

} // namespace

std::optional<JpegFrame> JpegFrame::of(QByteArrayView jpeg)
{
    const auto *bytes = reinterpret_cast<const uchar *>(jpeg.data());
    const qsizetype size = jpeg.size();
    if (size < 4 || bytes[0] != jpeg::markerPrefix || bytes[1] != jpeg::soi)
        return std::nullopt;
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (bytes[at] != jpeg::markerPrefix)
            return std::nullopt;
        const uchar marker = bytes[at + 1];
        // A fill byte: move on by one, so that the last 0xFF is taken as the marker's prefix.
        if (marker == jpeg::markerPrefix) {
            ++at;
            continue;
        }
        if (jpeg::isStandalone(marker)) {
            at += 2;
            continue;
        }
        if (marker == jpeg::sos || marker == jpeg::eoi)
            return std::nullopt;
        const qsizetype length = qFromBigEndian<quint16>(bytes + at + 2);
        if (length < 2 || at + 2 + length > size)
            return std::nullopt;
        if (isFrameMarker(marker)) {
            const uchar *p = bytes + at + 4;
            // Two length bytes plus six fixed ones: precision, height (2), width (2) and component
            // count. Three bytes per component follow, so three components need 17.
            if (length < 8)
                return std::nullopt;
            JpegFrame frame;
            frame.height = qFromBigEndian<quint16>(p + 1);
            frame.width = qFromBigEndian<quint16>(p + 3);
            frame.components = p[5];
            frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA
                || marker == 0xCE;
            // Enough as a test because isFrameMarker() has already ruled out 0xCC.
            frame.arithmetic = marker >= 0xC9;
            if (frame.components < 1 || length < 8 + 3 * frame.components)
                return std::nullopt;
            int hMax = 1, vMax = 1;
            for (int i = 0; i < frame.components; ++i) {
                hMax = std::max(hMax, p[6 + 3 * i + 1] >> 4);
                vMax = std::max(vMax, p[6 + 3 * i + 1] & 0x0F);
            }
            // With 2×2 sampling for the first of three components the unit is 16 × 16 pixels. A
            // lone component is not interleaved, so its unit stays 8 × 8 whatever its factors.
            if (frame.components > 1) {
                frame.mcuWidth = 8 * hMax;
                frame.mcuHeight = 8 * vMax;
            }
            const int h = std::max(1, p[6 + 1] >> 4);
            const int v = std::max(1, p[6 + 1] & 0x0F);
            // Scales to the component's own size, then counts blocks of 8, rounding up both times:
            // width 100 with h 1 and hMax 2 gives 50 samples, so 7 blocks across.
            frame.firstComponentBlocks = ceilDiv(ceilDiv(qint64(frame.width) * h, hMax), 8)
                * ceilDiv(ceilDiv(qint64(frame.height) * v, vMax), 8);
            return frame;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

QString JpegFrame::refusal(qint64 fileSize) const
{
    // A height of 0 promises a DNL marker later, which libjpeg does not read.
    if (width <= 0 || height <= 0)
        return QStringLiteral("its frame declares no size");
    const QString size = QStringLiteral("%1 × %2").arg(width).arg(height);
    if (qint64(width) * height * components > maxSamples)
        return QStringLiteral("it declares %1 pixels, more than fit in memory").arg(size);
    // At one bit a block, 4000 × 3000 at full sampling has 187,500 blocks and needs at least
    // 23,438 bytes. Arithmetic coding can spend less than a bit, so the bound does not apply
    // there.
    if (!arithmetic && fileSize < ceilDiv(firstComponentBlocks, 8))
        return QStringLiteral("it declares %1 pixels, far more than its %2 bytes of data can hold")
            .arg(size)
            .arg(fileSize);
    return {};
}

} // namespace tarvik
