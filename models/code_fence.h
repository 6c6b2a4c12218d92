#pragma once

#include <QString>

namespace tarvik {

// Model replies often wrap their JSON in a Markdown code fence. Removes one
// fence that opens at the very start and one that closes at the very end of the
// trimmed reply; text before an opening fence is left, so such a reply fails
// to parse rather than being guessed at.
class CodeFence
{
public:
    static QString strip(const QString &reply);
};

} // namespace tarvik
