#pragma once

#include <QCoroTask>
#include <QString>
#include <QThreadPool>

#include <chrono>
#include <functional>
#include <memory>

namespace tarvik {

// Blocking reads on a bounded pool, each given a fixed patience. A library call
// that never returns on some crafted file is abandoned after it: the caller gets
// nothing, the pool lends one thread more so later reads are not held up behind
// the stuck one (never more than `maxAbandoned` beyond its size), and a read of
// the same key is refused at once while the stuck one still runs. A stuck read
// that returns at last gives its thread back.
class PatientReads
{
public:
    PatientReads(QThreadPool &pool, int maxAbandoned, std::chrono::milliseconds patience);

    // Runs `work` on the pool: true when it finished within the patience; false
    // when it was abandoned, or refused because a read of `key` still hangs.
    QCoro::Task<bool> run(QString key, std::function<void()> work);

    // Reads abandoned and still running.
    int abandoned() const;
    // Whether a read of `key` was abandoned and still runs.
    bool hangs(const QString &key) const;

private:
    struct Shared;

    QThreadPool &m_pool;
    int m_maxAbandoned;
    std::chrono::milliseconds m_patience;
    std::shared_ptr<Shared> m_shared;
};

} // namespace tarvik
