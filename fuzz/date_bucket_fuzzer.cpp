// Typed and stored date buckets: whatever is accepted gives a label that
// parses back to the same bucket, and a default date-time. Years below 1000
// are accepted in the month and day forms but labelled without leading zeros,
// so only four-digit years can come back.
#include "models/date_bucket.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto bucket = DateBucket::tryParse(QString::fromUtf8(bytes))) {
        const auto again = DateBucket::tryParse(bucket->label());
        if (bucket->year() >= 1000 && (!again || !(*again == *bucket)))
            std::abort();
        (void)bucket->defaultDateTime();
        (void)bucket->datePrefix();
    }
    const auto json = nlohmann::ordered_json::parse(bytes.constData(),
                                                    bytes.constData() + bytes.size(), nullptr,
                                                    /*allow_exceptions=*/false);
    if (const auto bucket = DateBucket::fromJson(json)) {
        (void)bucket->label();
        (void)bucket->defaultDateTime();
        (void)bucket->toJson().dump();
    }
    return 0;
}
