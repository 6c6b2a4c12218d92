/*
 * Turns a PNG by decoding its samples with libpng in their own depth and colour type, rearranging
 * them, encoding them again and splicing the new picture data into the original sequence of
 * chunks. turn() drives this: chunksOf splits the file, readRows fills a Header and one pixel
 * buffer, writeRows encodes the turned rows, and chunksOf splits that output so its IHDR and IDAT
 * can replace the old ones. Header carries the format from the reader to the writer. A step that
 * fails leaves Result with an error and no picture.
 */
#include "services/images/png_rotation.h"

#include "services/images/image_decoder.h"

#include <QList>
#include <QtEndian>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace tarvik {

namespace {

const QByteArray signature("\x89PNG\r\n\x1A\n", 8);

struct PngChunk
{
    QByteArray type;
    QByteArray bytes; // length, type, data and CRC, as stored
    // Leaves out the 8 bytes of length and type in front and the 4 of CRC behind: a pHYs chunk of
    // 21 stored bytes gives 9.
    QByteArray data() const { return bytes.mid(8, bytes.size() - 12); }
};

// Splits by the stored lengths alone and checks no CRC. It succeeds only on reaching IEND; bytes
// after that are not in the list.
std::optional<QList<PngChunk>> chunksOf(const QByteArray &png)
{
    if (!png.startsWith(signature))
        return std::nullopt;
    QList<PngChunk> chunks;
    qsizetype at = signature.size();
    // 12 bytes are the smallest chunk: length, type and CRC around no data.
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        // The loop condition leaves at least 12 bytes, so the subtraction cannot go below zero.
        if (length > quint32(png.size() - at - 12))
            return std::nullopt;
        const PngChunk chunk{png.mid(at + 4, 4), png.mid(at, 12 + qsizetype(length))};
        chunks.append(chunk);
        at += 12 + qsizetype(length);
        if (chunk.type == "IEND")
            return chunks;
    }
    return std::nullopt;
}

QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out(4, '\0');
    qToBigEndian(quint32(data.size()), out.data());
    out += type + data;
    // The CRC covers the type and the data but not the length.
    const QByteArray covered = type + data;
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(covered.constData()),
                            uInt(covered.size()));
    QByteArray tail(4, '\0');
    qToBigEndian(quint32(crc), tail.data());
    return out + tail;
}

struct Header
{
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    int interlace = 0;
    int bytesPerPixel = 0; // as the rows are held: sub-byte samples unpacked
    // Stays empty for a picture without a palette; writeRows then writes no PLTE.
    std::vector<png_color> palette;
};

struct Input
{
    // Only a reference, so the file's bytes must outlive the reading.
    const QByteArray &bytes;
    size_t at = 0;
};

void readFrom(png_structp png, png_bytep out, png_size_t size)
{
    auto *input = static_cast<Input *>(png_get_io_ptr(png));
    // png_error does not return, so the copy below runs only when enough bytes are left.
    if (input->at + size > size_t(input->bytes.size()))
        png_error(png, "the file ends early");
    std::memcpy(out, input->bytes.constData() + input->at, size);
    input->at += size;
}

void writeTo(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data),
                                                           qsizetype(size));
}

// With a null flush function libpng would fall back to its default, which treats the io pointer as
// a C FILE.
void flushNothing(png_structp) {}

// The reason goes into the caller's message; libpng's own text is not shown.
[[noreturn]] void failQuietly(png_structp png, png_const_charp)
{
    // An error handler must not return to libpng. The jump lands in the setjmp branch of readRows
    // or writeRows, which frees libpng's structures.
    png_longjmp(png, 1);
}

void warnNothing(png_structp, png_const_charp) {}

// libpng reports errors by a long jump: these functions keep every object they
// change after setjmp in their callers' frames.
bool readRows(const QByteArray &bytes, Header &header, std::vector<unsigned char> &pixels,
              std::vector<png_bytep> &rows, QString &error)
{
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, warnNothing);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = QStringLiteral("out of memory");
        return false;
    }
    Input input{bytes};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        // The size checks below set their own reason before calling png_error; other failures get
        // this general one.
        if (error.isEmpty())
            error = QStringLiteral("its picture data cannot be read");
        return false;
    }
    png_set_read_fn(png, &input, readFrom);
    // libpng refuses sides above a million pixels by default. This raises the limit to the largest
    // a PNG can state, so that maxPixels decides instead.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_read_info(png, info);
    png_get_IHDR(png, info, &header.width, &header.height, &header.depth, &header.colourType,
                 &header.interlace, nullptr, nullptr);
    // Samples of 1, 2 or 4 bits are spread to one byte each, values unchanged, so that turning can
    // move whole bytes.
    if (header.depth < 8)
        png_set_packing(png);
    if (header.interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    // Has to follow the settings above and precede the questions below, so that channels and row
    // bytes describe the rows as delivered.
    png_read_update_info(png, info);
    const int channels = png_get_channels(png, info);
    // 16-bit RGBA gives 4 × 2 = 8, a palette picture 1.
    header.bytesPerPixel = channels * (header.depth == 16 ? 2 : 1);
    if (header.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp colours = nullptr;
        int count = 0;
        // The colours are copied because libpng's own array goes away with `info`.
        if (png_get_PLTE(png, info, &colours, &count) == PNG_INFO_PLTE)
            header.palette.assign(colours, colours + count);
    }
    const qint64 pixelCount = qint64(header.width) * qint64(header.height);
    // Sample data that deflate packs at best about a thousand to one.
    const qint64 rawBytes = qint64(header.height) * (1 + qint64(png_get_rowbytes(png, info)));
    if (pixelCount > ImageDecoder::maxPixels) {
        error = QStringLiteral("it declares %1 × %2 pixels, more than fit in memory")
                    .arg(header.width)
                    .arg(header.height);
        png_error(png, "too large");
    }
    // Refused before the pixel buffer is allocated: 10,000 × 10,000 pixels of 8-bit RGB are about
    // 300 MB raw, so a file below some 272 KB is turned down.
    if (rawBytes / 1100 > bytes.size()) {
        error = QStringLiteral("it declares %1 × %2 pixels, far more than its %3 bytes of data "
                               "can hold")
                    .arg(header.width)
                    .arg(header.height)
                    .arg(bytes.size());
        png_error(png, "implausible");
    }
    pixels.resize(size_t(pixelCount) * size_t(header.bytesPerPixel));
    rows.resize(header.height);
    // Unpacked samples take whole bytes, so rows lie back to back without padding.
    for (png_uint_32 y = 0; y < header.height; ++y)
        rows[y] = pixels.data() + size_t(y) * header.width * size_t(header.bytesPerPixel);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool writeRows(const Header &header, png_uint_32 width, png_uint_32 height,
               std::vector<png_bytep> &rows, QByteArray &out)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, warnNothing);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, writeTo, flushNothing);
    // Depth and colour type must stay the original's: chunks that turn() copies over, such as
    // tRNS, are laid out according to them.
    png_set_IHDR(png, info, width, height, header.depth, header.colourType, header.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!header.palette.empty())
        png_set_PLTE(png, info, header.palette.data(), int(header.palette.size()));
    png_write_info(png, info);
    // The rows hold one byte a sample; libpng packs them back to the file's depth.
    if (header.depth < 8)
        png_set_packing(png);
    if (header.interlace != PNG_INTERLACE_NONE)
        png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool PngRotation::isPng(const QByteArray &bytes)
{
    return bytes.startsWith(signature);
}

PngRotation::Result PngRotation::turn(const QByteArray &png, JpegTransform::Op op)
{
    Result result;
    const std::optional<QList<PngChunk>> chunks = chunksOf(png);
    if (!chunks || chunks->isEmpty() || chunks->front().type != "IHDR") {
        result.error = QStringLiteral("its PNG structure cannot be read");
        return result;
    }
    for (const PngChunk &one : *chunks) {
        // Further frames sit in chunks of their own, which would be copied unturned next to a
        // turned first picture.
        if (one.type == "acTL") {
            result.error = QStringLiteral("animated PNGs are not turned");
            return result;
        }
    }

    Header header;
    std::vector<unsigned char> pixels;
    std::vector<png_bytep> rows;
    if (!readRows(png, header, pixels, rows, result.error))
        return result;
    // A quarter turn makes 300 × 200 into 200 × 300; a half turn keeps the sides.
    const bool swap = JpegTransform::swapsAxes(op);
    const png_uint_32 width = swap ? header.height : header.width;
    const png_uint_32 height = swap ? header.width : header.height;
    std::vector<unsigned char> turned(pixels.size());
    JpegTransform::turnPixels(pixels.data(), turned.data(), int(header.width),
                              int(header.height), header.bytesPerPixel, op);
    // Frees the source before encoding to lower the peak: 100 million 8-bit RGBA pixels take 400
    // MB in each buffer. `rows` points into it and must not be used from here on.
    pixels = {};
    std::vector<png_bytep> turnedRows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        turnedRows[y] = turned.data() + size_t(y) * width * size_t(header.bytesPerPixel);
    QByteArray encoded;
    const std::optional<QList<PngChunk>> fresh =
        writeRows(header, width, height, turnedRows, encoded) ? chunksOf(encoded) : std::nullopt;
    if (!fresh) {
        result.error = QStringLiteral("the turned picture could not be encoded");
        return result;
    }

    QByteArray out = signature;
    bool pictureWritten = false;
    for (const PngChunk &one : *chunks) {
        if (one.type == "IHDR") {
            out += fresh->front().bytes;
        } else if (one.type == "IDAT") {
            // The new IDAT chunks all go where the first old one stood and the other old ones are
            // dropped, since PNG wants them consecutive, however many there are on either side.
            if (pictureWritten)
                continue;
            for (const PngChunk &made : *fresh) {
                if (made.type == "IDAT")
                    out += made.bytes;
            }
            pictureWritten = true;
        } else if (one.type == "pHYs" && swap && one.data().size() == 9) {
            // Four bytes of density for x, four for y, one for the unit. A quarter turn swaps the
            // axes, so 3000 by 6000 becomes 6000 by 3000, and chunk() computes the new CRC.
            const QByteArray data = one.data();
            out += chunk(one.type, data.mid(4, 4) + data.mid(0, 4) + data.mid(8));
        } else {
            out += one.bytes;
        }
    }
    // Whatever follows the end chunk is kept too.
    qsizetype end = signature.size();
    // The chunks are adjacent, so the signature and their stored sizes add up to the offset just
    // after IEND.
    for (const PngChunk &one : *chunks)
        end += one.bytes.size();
    out += png.mid(end);
    result.png = out;
    return result;
}

} // namespace tarvik
