// The bookmark decoder reads records that come back from the preference
// store; whatever it accepts must encode back to the very same bytes.
#include "host/bookmark_record.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto record = BookmarkRecord::decode(bytes)) {
        if (record->encode() != bytes)
            std::abort();
    }
    const QString text = QString::fromUtf8(bytes);
    if (const auto record = BookmarkRecord::fromBase64(text)) {
        if (record->toBase64() != text)
            std::abort();
    }
    return 0;
}
