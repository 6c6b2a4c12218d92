/*
 * Runs image jobs on a thread pool shared by the whole process and gives up on jobs that take too
 * long. `submit` fills a queue that `pump` empties from the back while slots are free; `start`
 * hands a job to the pool, and a watcher brings its result back to `jobDone`. The worker and the
 * stall timer share one atomic state per job, and whichever changes it first decides whether the
 * job counts as done or abandoned. The queue and the table of running jobs have no lock, so they
 * belong to the owner's thread.
 */
#include "services/images/decode_scheduler.h"

#include "services/platform/worker_pool.h"

#include <QFutureWatcher>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace tarvik {

namespace {

// Counts across all schedulers, because they share one pool. `checkStalls` takes a place, and the
// worker gives it back when its job returns at last.
std::atomic<int> abandonedJobs{0};

enum : int { JobRunning = 0, JobDone = 1, JobAbandoned = 2 };

// One pool for the whole process, never destroyed: a thread stuck in a decoder
// must not make the program wait for it at exit. Its size is generous because the
// schedulers bound the active work themselves; the headroom is for abandoned jobs.
QThreadPool &decodePool()
{
    static QThreadPool &pool = WorkerPool::bounded(4 + DecodeScheduler::maxAbandoned);
    return pool;
}

} // namespace

DecodeScheduler::DecodeScheduler(int workers, QObject *parent)
    : QObject(parent), m_workers(std::max(1, workers))
{
    connect(&m_stallTimer, &QTimer::timeout, this, &DecodeScheduler::checkStalls);
    setStallLimit(defaultStallLimitMs);
}

DecodeScheduler::~DecodeScheduler() = default;

void DecodeScheduler::setStallLimit(int milliseconds)
{
    m_stallLimitMs = std::max(1, milliseconds);
    // Checks four times per limit, within 10 to 1000 ms. The default 10000 gives 2500, cut to
    // 1000, so a stalled job is noticed up to about a second late.
    m_stallTimer.setInterval(std::clamp(m_stallLimitMs / 4, 10, 1000));
}

int DecodeScheduler::abandonedCount()
{
    return abandonedJobs.load();
}

bool DecodeScheduler::isPending(const QString &key) const
{
    for (const Running &running : m_running) {
        if (running.key == key)
            return true;
    }
    return std::any_of(m_queue.begin(), m_queue.end(),
                       [&](const Queued &queued) { return queued.key == key; });
}

void DecodeScheduler::submit(const QString &key, const QString &tag, Job job)
{
    for (const Running &running : m_running) {
        if (running.key == key)
            return;
    }
    // Removing and appending again is what moves a queued key to the newest place, with its new
    // tag and job.
    m_queue.removeIf([&](const Queued &queued) { return queued.key == key; });
    m_queue.append(Queued{key, tag, std::move(job)});
    pump();
}

void DecodeScheduler::keepOnlyTags(const QSet<QString> &tags)
{
    // Dropped jobs are not reported through `finished`; an empty set drops the whole queue.
    m_queue.removeIf([&](const Queued &queued) { return !tags.contains(queued.tag); });
}

int DecodeScheduler::activeCount() const
{
    // `m_running` keeps an abandoned job until its thread returns, so its size would overstate the
    // slots in use.
    return int(std::count_if(m_running.begin(), m_running.end(), [](const Running &running) {
        return running.state->load() == JobRunning;
    }));
}

void DecodeScheduler::pump()
{
    while (!m_queue.isEmpty() && activeCount() < m_workers)
        start(m_queue.takeLast());
}

void DecodeScheduler::start(Queued queued)
{
    const quint64 id = m_nextId++;
    auto state = std::make_shared<std::atomic<int>>(JobRunning);
    Running running{queued.key, queued.tag, {}, state};
    running.started.start();
    m_running.insert(id, running);

    auto *watcher = new QFutureWatcher<QImage>(this);
    // Connected before `setFuture`, so that even a job that ends at once is reported.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, id] {
        watcher->deleteLater();
        jobDone(id, watcher->future().result());
    });
    watcher->setFuture(QtConcurrent::run(&decodePool(), [job = std::move(queued.job), state] {
        QImage image;
        // An exception that escaped would skip the state change below and be thrown again by
        // `result()` on the owner's thread.
        try {
            image = job();
        } catch (...) {
            image = QImage();
        }
        int expected = JobRunning;
        if (!state->compare_exchange_strong(expected, JobDone))
            abandonedJobs.fetch_sub(1); // it was abandoned: give its place back
        return image;
    }));
    if (!m_stallTimer.isActive())
        m_stallTimer.start();
}

void DecodeScheduler::jobDone(quint64 id, const QImage &image)
{
    const auto it = m_running.find(id);
    if (it == m_running.end())
        return;
    // Copied because the erase invalidates the iterator and the signal still needs the key and
    // tag.
    const Running running = *it;
    m_running.erase(it);
    if (m_running.isEmpty())
        m_stallTimer.stop();
    // An abandoned job was reported when it was given up; its late result is stale.
    if (running.state->load() != JobAbandoned)
        Q_EMIT finished(running.key, running.tag, image);
    pump();
}

void DecodeScheduler::checkStalls()
{
    // Collected first and reported after the loop: a slot may call `submit`, which can insert into
    // `m_running` while it is being walked.
    QList<Running> givenUp;
    for (Running &running : m_running) {
        if (running.started.elapsed() < m_stallLimitMs || running.state->load() != JobRunning)
            continue;
        // The place is taken before the state changes, so the worker cannot give back one not yet
        // counted. With 7 abandoned this takes the eighth; with 8 it is returned and the job keeps
        // its slot.
        if (abandonedJobs.fetch_add(1) >= maxAbandoned) {
            abandonedJobs.fetch_sub(1);
            continue;
        }
        int expected = JobRunning;
        if (running.state->compare_exchange_strong(expected, JobAbandoned))
            givenUp.append(running);
        else
            abandonedJobs.fetch_sub(1); // it finished meanwhile; its result is on the way
    }
    for (const Running &running : givenUp)
        Q_EMIT finished(running.key, running.tag, QImage());
    pump();
}

} // namespace tarvik
