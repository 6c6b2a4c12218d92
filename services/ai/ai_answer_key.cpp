/*
 * Hashes the photo's content on a worker, then combines the hash with the run's settings into two
 * cache keys: one that depends on the people and one that does not.
 */
#include "services/ai/ai_answer_key.h"

#include "services/ai/ai_result_cache.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace tarvik {

QCoro::Task<std::optional<AiAnswerKey::Keys>> AiAnswerKey::of(AiAnswerKey inputs)
{
    QFuture<std::optional<QByteArray>> hashing =
        QtConcurrent::run(&AiResultCache::contentHash, inputs.path);
    const std::optional<QByteArray> hash = co_await hashing;
    if (!hash)
        co_return std::nullopt;
    // Sorted, because the caller fills the list from a QSet, whose order is not fixed; the same
    // names must give the same key.
    QStringList names = inputs.knownNames;
    names.sort();
    const QStringList common{QString::fromLatin1(*hash), inputs.provider, inputs.destination,
                             inputs.model,  QString::number(inputs.maxDimension),
                             inputs.prompt, inputs.fileName};
    Keys keys;
    keys.withoutPeople = AiResultCache::key(common + QStringList{QStringLiteral("nobody")});
    keys.exact = AiResultCache::key(
        common
        + QStringList{inputs.peopleSection, names.join(u'\n'),
                      inputs.interactive ? QStringLiteral("ask") : QStringLiteral("no questions")});
    co_return keys;
}

} // namespace tarvik
