#pragma once

#include <QString>

namespace tarvik {

// Qt 6.4 writes the original location into the .trashinfo file as raw text,
// where the trash format wants it percent-encoded: a name with a line break then
// breaks the info file and file managers cannot put the item back.
class TrashInfoRepair
{
public:
    // Rewrites the entry of the item at `trashedPath` in the encoded form, leaving
    // an info file already in that form alone.
    static void repair(const QString &trashedPath);
};

} // namespace tarvik
