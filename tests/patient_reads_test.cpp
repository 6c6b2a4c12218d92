// Reads that hang: repeated a hundred times, they keep the pool within its bound;
// a read of a file whose earlier read still hangs is refused at once; and all is
// given back when the stuck reads return.

#include "services/platform/patient_reads.h"
#include "services/platform/worker_pool.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QtTest>

#include <future>

namespace tarvik_tests::patient_reads_test {

using namespace tarvik;

class PatientReadsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hangingReadsStayBounded()
    {
        QThreadPool &pool = WorkerPool::bounded(2);
        constexpr int maxAbandoned = 3;
        PatientReads reads(pool, maxAbandoned, std::chrono::milliseconds(20));
        std::promise<void> gate;
        const std::shared_future<void> open = gate.get_future().share();
        const auto hang = [open] { open.wait(); };

        QVERIFY(!QCoro::waitFor(reads.run(QStringLiteral("stuck.jpg"), hang)));
        QVERIFY(reads.hangs(QStringLiteral("stuck.jpg")));
        // Refused without another read or thread.
        for (int i = 0; i < 100; ++i)
            QVERIFY(!QCoro::waitFor(reads.run(QStringLiteral("stuck.jpg"), hang)));
        QCOMPARE(reads.abandoned(), 1);
        QCOMPARE(pool.maxThreadCount(), 3);

        // Many files that hang: the pool lends no more than its bound.
        for (int i = 0; i < 20; ++i)
            QVERIFY(!QCoro::waitFor(reads.run(QStringLiteral("other%1.jpg").arg(i), hang)));
        QCOMPARE(pool.maxThreadCount(), 2 + maxAbandoned);
        QVERIFY(pool.activeThreadCount() <= 2 + maxAbandoned);

        gate.set_value();
        QTRY_COMPARE(reads.abandoned(), 0);
        QCOMPARE(pool.maxThreadCount(), 2);
        // Once it has returned, the file is read again.
        QVERIFY(!reads.hangs(QStringLiteral("stuck.jpg")));
        PatientReads patient(pool, maxAbandoned, std::chrono::minutes(1));
        bool ran = false;
        QVERIFY(QCoro::waitFor(patient.run(QStringLiteral("stuck.jpg"), [&ran] { ran = true; })));
        QVERIFY(ran);
    }
};

} // namespace tarvik_tests::patient_reads_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::patient_reads_test::PatientReadsTest)
#include "patient_reads_test.moc"
