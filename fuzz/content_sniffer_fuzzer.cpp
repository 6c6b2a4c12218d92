// The content sniffer looks at the first bytes only and must never read past
// what it was given; the answer for a head must not change with what follows it.
#include "services/metadata/image_content_type.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const ImageContentType::Kind whole = ImageContentType::sniff(bytes);
    const ImageContentType::Kind head =
        ImageContentType::sniff(bytes.left(ImageContentType::headLength));
    if (whole != head)
        std::abort();
    return 0;
}
