#include "services/ai/ai_answer_key.h"

#include "services/ai/ai_result_cache.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tarvik {

QCoro::Task<std::optional<QByteArray>> AiAnswerKey::of(AiAnswerKey inputs)
{
    QFuture<std::optional<QByteArray>> hashing =
        QtConcurrent::run(&AiResultCache::contentHash, inputs.path);
    const std::optional<QByteArray> hash = co_await hashing;
    if (!hash)
        co_return std::nullopt;
    QStringList names = inputs.knownNames;
    names.sort();
    co_return AiResultCache::key(
        {QString::fromLatin1(*hash), inputs.provider, inputs.destination, inputs.model,
         QString::number(inputs.maxDimension), inputs.prompt, names.join(u'\n'),
         inputs.interactive ? QStringLiteral("ask") : QStringLiteral("no questions"),
         inputs.fileName});
}

} // namespace tarvik
