/*
 * Runs blocking work on a thread pool and stops waiting for it after a fixed time. run() refuses a
 * key whose earlier work is stuck, starts the work, waits on a future watcher, and on timeout
 * counts the work as abandoned in the mutex-guarded Shared block. A continuation on the same
 * future undoes that count once the work returns.
 */
#include "services/platform/patient_reads.h"

#include <QFutureWatcher>
#include <QHash>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorosignal.h>

#include <mutex>

namespace tarvik {

// Outlives the reader: an abandoned read reports back whenever it returns.
struct PatientReads::Shared
{
    std::mutex mutex;
    // Two reads of one key can both be under way before either times out, hence a count: the key
    // stays refused until the last of them returns.
    QHash<QString, int> hanging; // key: abandoned reads of it still running
    int abandoned = 0;
    int lent = 0; // threads added to the pool for abandoned reads
};

PatientReads::PatientReads(QThreadPool &pool, int maxAbandoned,
                           std::chrono::milliseconds patience)
    : m_pool(pool),
      m_maxAbandoned(maxAbandoned),
      m_patience(patience),
      m_shared(std::make_shared<Shared>())
{
}

int PatientReads::abandoned() const
{
    const std::lock_guard guard(m_shared->mutex);
    return m_shared->abandoned;
}

bool PatientReads::hangs(const QString &key) const
{
    const std::lock_guard guard(m_shared->mutex);
    return m_shared->hanging.contains(key);
}

// After a timeout `work` keeps running, so whatever it captures must stay valid beyond this call.
QCoro::Task<bool> PatientReads::run(QString key, std::function<void()> work)
{
    const std::shared_ptr<Shared> shared = m_shared;
    {
        const std::lock_guard guard(shared->mutex);
        if (shared->hanging.contains(key))
            co_return false;
    }
    QFuture<void> future = QtConcurrent::run(&m_pool, std::move(work));
    QFutureWatcher<void> watcher;
    watcher.setFuture(future);
    if (watcher.isFinished())
        co_return true;
    const auto finished = co_await qCoro(&watcher, &QFutureWatcherBase::finished, m_patience);
    if (finished)
        co_return true;

    QThreadPool *pool = &m_pool;
    bool lend = false;
    {
        // Counted before the continuation is attached, since that may run at once and subtract.
        // With m_maxAbandoned 2, a third stuck read is counted but lends no thread.
        const std::lock_guard guard(shared->mutex);
        ++shared->hanging[key];
        ++shared->abandoned;
        lend = shared->lent < m_maxAbandoned;
        if (lend)
            ++shared->lent;
    }
    if (lend)
        pool->setMaxThreadCount(pool->maxThreadCount() + 1);
    // Runs on the worker once the read returns (or at once, should it just have).
    future.then(QtFuture::Launch::Sync, [shared, key, pool, lend] {
        {
            const std::lock_guard guard(shared->mutex);
            if (--shared->hanging[key] <= 0)
                shared->hanging.remove(key);
            --shared->abandoned;
            if (lend)
                --shared->lent;
        }
        if (lend)
            pool->setMaxThreadCount(pool->maxThreadCount() - 1);
    });
    co_return false;
}

} // namespace tarvik
