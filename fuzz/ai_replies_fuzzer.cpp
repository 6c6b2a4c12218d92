// The model's replies: a rename suggestion and the list of named people. Any
// text gives a suggestion or nothing (and a date bucket or nothing), people or
// an empty list; never an exception. Accepted people survive their JSON form.
#include "models/ai_rename_suggestion.h"
#include "models/person_profile.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply =
        QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        if (const auto suggestion = AiRenameSuggestion::fromApiResponse(
                reply, QStringLiteral("IMG_0001.jpg"), QStringLiteral("/photos/IMG_0001.jpg")))
            (void)suggestion->dateBucket();
        for (const PersonProfile &person : PersonProfile::fromApiResponse(reply)) {
            const PersonProfile again = PersonProfile::fromJson(person.toJson());
            if (again.name != person.name || again.aliases != person.aliases)
                std::abort();
        }
    } catch (...) {
        std::abort(); // both readers promise never to throw
    }
    return 0;
}
