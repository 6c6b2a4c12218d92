#pragma once

// Decoding for the JPEG targets, with libjpeg-turbo as the independent reader:
// the size a JPEG says it has, and its grey levels when it decodes without a
// warning. Pictures above a million pixels are left out, to keep each run short.
#include <QByteArray>

#include <turbojpeg.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fuzz_checks {

constexpr long long maxPixels = 1000 * 1000;

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> grey; // empty when the picture does not decode cleanly
    std::string problem;       // then what libjpeg-turbo said
};

inline std::optional<Picture> pictureOf(const QByteArray &jpeg, bool decode)
{
    tjhandle handle = tjInitDecompress();
    if (!handle)
        return std::nullopt;
    const auto *bytes = reinterpret_cast<const unsigned char *>(jpeg.constData());
    Picture picture;
    int subsampling = 0, colorspace = 0;
    std::optional<Picture> result;
    if (tjDecompressHeader3(handle, bytes, (unsigned long)jpeg.size(), &picture.width,
                            &picture.height, &subsampling, &colorspace) == 0
        && picture.width > 0 && picture.height > 0) {
        if (decode && (long long)picture.width * picture.height <= maxPixels
            && colorspace != TJCS_CMYK && colorspace != TJCS_YCCK) {
            picture.grey.resize(size_t(picture.width) * size_t(picture.height));
            if (tjDecompress2(handle, bytes, (unsigned long)jpeg.size(), picture.grey.data(),
                              picture.width, 0, picture.height, TJPF_GRAY, TJFLAG_ACCURATEDCT)
                != 0) {
                picture.grey.clear();
                picture.problem = tjGetErrorStr2(handle);
            }
        }
        result = std::move(picture);
    }
    tjDestroy(handle);
    return result;
}

inline bool tooLarge(const QByteArray &jpeg)
{
    const std::optional<Picture> picture = pictureOf(jpeg, false);
    return picture && (long long)picture->width * picture->height > maxPixels;
}

} // namespace fuzz_checks
