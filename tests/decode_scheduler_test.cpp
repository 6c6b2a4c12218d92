/*
 * Checks in which order a scheduler runs decode jobs and what it reports through its finished
 * signal. Three of the tests give it one worker and block that worker with a semaphore, so the
 * later requests pile up in a known order before the first of them can run. Releasing the
 * semaphore, or letting the stall limit pass, lets the queue move. The QTRY macros keep the event
 * loop turning while the spy collects signals, whose first argument is the key and whose third is
 * the image.
 */
#include "services/images/decode_scheduler.h"
#include "support/test_main.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

namespace tarvik_tests::decode_scheduler_test {

using namespace tarvik;

namespace {

QImage picture()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

class DecodeSchedulerTest : public QObject
{
    Q_OBJECT

    static QStringList finishedKeys(const QSignalSpy &spy)
    {
        QStringList keys;
        for (const QList<QVariant> &args : spy)
            keys.append(args.at(0).toString());
        return keys;
    }

private Q_SLOTS:
    void newestRequestGoesFirst()
    {
        DecodeScheduler scheduler(1);
        QSignalSpy finished(&scheduler, &DecodeScheduler::finished);
        QSemaphore gate;
        // Holds the single worker until the gate opens; without it "a" could finish before "b" and
        // "c" are queued, and the order would depend on timing.
        scheduler.submit("busy", "busy", [&gate] { gate.acquire(); return picture(); });
        for (const char *key : {"a", "b", "c"})
            scheduler.submit(key, key, picture);
        // Newest first would give c, b, a; asking for "a" again moves it to the front, giving a,
        // c, b. It still runs once, hence four signals and not five.
        scheduler.submit("a", "a", picture); // asked for again: now the newest
        QVERIFY(scheduler.isPending("b"));
        gate.release();
        QTRY_COMPARE(finished.size(), 4);
        QCOMPARE(finishedKeys(finished), QStringList({"busy", "a", "c", "b"}));
    }

    void keepOnlyTagsDropsQueuedWork()
    {
        DecodeScheduler scheduler(1);
        QSignalSpy finished(&scheduler, &DecodeScheduler::finished);
        QSemaphore gate;
        scheduler.submit("busy", "busy", [&gate] { gate.acquire(); return picture(); });
        // The oldest request comes last, so when it is done the others had their turn.
        scheduler.submit("last", "row0", picture);
        scheduler.submit("gone1", "row1", picture);
        scheduler.submit("gone2", "row2", picture);
        scheduler.submit("kept", "row3", picture);
        // The tag "busy" is not in the list, yet that job is still expected to report: only
        // waiting work is dropped.
        scheduler.keepOnlyTags({"row0", "row3"});
        QVERIFY(!scheduler.isPending("gone1"));
        gate.release();
        QTRY_COMPARE(finished.size(), 3);
        QCOMPARE(finishedKeys(finished), QStringList({"busy", "kept", "last"}));
    }

    // A decoder that never returns must not hold the workers: after the stall limit
    // it is reported as failed and the next request runs.
    void stuckJobIsAbandoned()
    {
        DecodeScheduler scheduler(1);
        scheduler.setStallLimit(200);
        QSignalSpy finished(&scheduler, &DecodeScheduler::finished);
        QSemaphore stuck;
        scheduler.submit("stuck", "stuck", [&stuck] { stuck.acquire(); return picture(); });
        scheduler.submit("next", "next", picture);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 10000);
        QCOMPARE(finishedKeys(finished), QStringList({"stuck", "next"}));
        QVERIFY(finished.at(0).at(2).value<QImage>().isNull());
        QVERIFY(!finished.at(1).at(2).value<QImage>().isNull());
        // The count is static, so it must be back at 0 before this test ends or it would carry
        // over to other schedulers.
        QCOMPARE(DecodeScheduler::abandonedCount(), 1);
        // Still running, but not asked for twice; its late result is not reported.
        QVERIFY(scheduler.isPending("stuck"));
        stuck.release();
        QTRY_COMPARE(DecodeScheduler::abandonedCount(), 0);
        QTRY_VERIFY(!scheduler.isPending("stuck"));
        QCOMPARE(finished.size(), 2);
    }

    void throwingJobReportsNothing()
    {
        DecodeScheduler scheduler(2);
        QSignalSpy finished(&scheduler, &DecodeScheduler::finished);
        // The return type is spelled out because a lambda that only throws would be deduced as
        // returning void.
        scheduler.submit("bad", "bad", []() -> QImage { throw std::runtime_error("decoder"); });
        // A throwing job still sends one finished signal, with a null image.
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(finished.at(0).at(2).value<QImage>().isNull());
    }
};

} // namespace tarvik_tests::decode_scheduler_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::decode_scheduler_test::DecodeSchedulerTest)
#include "decode_scheduler_test.moc"
