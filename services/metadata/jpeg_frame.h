#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace tarvik {

// What a JPEG's frame header declares, read before anything is decoded. A few
// bytes can declare 65,500 × 65,500 pixels, and libjpeg allocates for the
// declared size before it finds out that the data is not there; so the size is
// judged first against what the file's data can hold and against a memory cap.
struct JpegFrame
{
    // Samples (pixels times components) a decode or a lossless turn may hold:
    // libjpeg keeps two bytes a coefficient, so this is 1 GiB of coefficients.
    static constexpr qint64 maxSamples = 512LL * 1024 * 1024;

    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    bool arithmetic = false;
    // The data units of the first component: every one of them costs at least
    // one bit of Huffman-coded data (its DC difference), whatever the scans.
    qint64 firstComponentBlocks = 0;
    // The pixels of one minimum coded unit, which a lossless turn moves whole.
    int mcuWidth = 8;
    int mcuHeight = 8;

    // The first frame header before the scan; nothing when there is none.
    static std::optional<JpegFrame> of(QByteArrayView jpeg);

    // Why a JPEG of `fileSize` bytes with this frame is not decoded or turned;
    // empty when it may be.
    QString refusal(qint64 fileSize) const;
};

} // namespace tarvik
