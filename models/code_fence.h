#pragma once

#include <QString>
#include <QStringList>

namespace tarvik {

// Model replies often wrap their JSON in a Markdown code fence.
class CodeFence
{
public:
    // Removes one fence that opens at the very start and one that closes at the
    // very end of the trimmed reply.
    static QString strip(const QString &reply);
    // What each fenced block of the reply holds, in order, wherever it stands.
    static QStringList blocks(const QString &reply);
};

} // namespace tarvik
