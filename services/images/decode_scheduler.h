#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace tarvik {

// Runs image decodes on a few worker threads, newest request first, and reports
// each result on the owner's thread.
//
// A decoder that never returns (a crafted file) cannot be stopped from outside,
// so a job that runs past the stall limit is abandoned instead: it is reported as
// failed at once, its slot goes to the next job, and its thread is left to finish
// on its own. At most `maxAbandoned` such threads exist in the process; beyond
// that a stalled job keeps its slot.
class DecodeScheduler : public QObject
{
    Q_OBJECT
public:
    using Job = std::function<QImage()>;

    static constexpr int defaultStallLimitMs = 10000;
    static constexpr int maxAbandoned = 8;

    explicit DecodeScheduler(int workers, QObject *parent = nullptr);
    ~DecodeScheduler() override;

    // Queues `job` ahead of everything queued before. A key already queued moves to
    // the front (its new job replaces the old one); a key already running is left
    // to finish.
    void submit(const QString &key, const QString &tag, Job job);
    bool isPending(const QString &key) const;

    // Drops queued jobs whose tag is not in `tags`; running jobs finish.
    void keepOnlyTags(const QSet<QString> &tags);

    void setStallLimit(int milliseconds);

    // Threads in the process still busy with an abandoned job.
    static int abandonedCount();

Q_SIGNALS:
    // `image` is null when the job failed or was abandoned.
    void finished(const QString &key, const QString &tag, const QImage &image);

private:
    struct Queued
    {
        QString key;
        QString tag;
        Job job;
    };
    // 0 running, 1 done, 2 abandoned; the worker and the stall check race for it.
    using JobState = std::shared_ptr<std::atomic<int>>;
    struct Running
    {
        QString key;
        QString tag;
        QElapsedTimer started;
        JobState state;
    };

    void pump();
    void start(Queued queued);
    void jobDone(quint64 id, const QImage &image);
    void checkStalls();
    int activeCount() const;

    int m_workers;
    int m_stallLimitMs = defaultStallLimitMs;
    quint64 m_nextId = 0;
    QList<Queued> m_queue; // the back is the newest request
    QHash<quint64, Running> m_running;
    QTimer m_stallTimer;
};

} // namespace tarvik
