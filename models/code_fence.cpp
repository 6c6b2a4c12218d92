#include "models/code_fence.h"

#include <QRegularExpression>

namespace tarvik {

QString CodeFence::strip(const QString &reply)
{
    QString text = reply.trimmed();
    if (!text.startsWith(QLatin1String("```")))
        return text;
    static const QRegularExpression opening(QStringLiteral("^```[A-Za-z0-9_]*(\\r?\\n)?"));
    static const QRegularExpression closing(QStringLiteral("(\\r?\\n)?```$"));
    text.remove(opening);
    text.remove(closing);
    return text;
}

} // namespace tarvik
