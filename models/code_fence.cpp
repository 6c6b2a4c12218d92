/*
 * Takes the content out of Markdown code fences, either by trimming a fence around the whole reply
 * or by collecting each fenced block inside it.
 */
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

QStringList CodeFence::blocks(const QString &reply)
{
    // The lazy match ends a block at the next fence, so two blocks are not joined. Unlike strip(),
    // it needs a line break after the opening fence.
    static const QRegularExpression fenced(
        QStringLiteral("```[A-Za-z0-9_]*[ \\t]*\\r?\\n(.*?)```"),
        QRegularExpression::DotMatchesEverythingOption);
    QStringList result;
    QRegularExpressionMatchIterator it = fenced.globalMatch(reply);
    while (it.hasNext())
        result << it.next().captured(1);
    return result;
}

} // namespace tarvik
