/*
 * Each call allocates another pool, so callers should keep the returned reference.
 */
#include "services/platform/worker_pool.h"

namespace tarvik {

QThreadPool &WorkerPool::bounded(int maxThreads)
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(maxThreads);
    return *pool;
}

} // namespace tarvik
