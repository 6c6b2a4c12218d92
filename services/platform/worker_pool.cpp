#include "services/platform/worker_pool.h"

QThreadPool &WorkerPool::bounded(int maxThreads)
{
    auto *pool = new QThreadPool;
    pool->setMaxThreadCount(maxThreads);
    return *pool;
}
