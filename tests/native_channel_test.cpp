/*
 * Checks how NativeChannel answers calls that nothing handles and on which thread a reply arrives.
 * A HostFixture on the stack provides the host for the length of one test, and the test that needs
 * no host simply creates none.
 */
#include "services/platform/native_channel.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>
#include <QThread>

namespace tarvik_tests::native_channel_test {

using namespace tarvik;

class NativeChannelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unknownMethodIsNotImplemented_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("misspelt") << QStringLiteral("renameFle");
        QTest::newRow("other case") << QStringLiteral("RenameFile");
        QTest::newRow("empty") << QString();
    }

    void unknownMethodIsNotImplemented()
    {
        QFETCH(QString, method);
        HostFixture host;
        const ChannelReply reply = HostFixture::call(method, QStringLiteral("/tmp"));
        QVERIFY(reply.isNotImplemented());
    }

    void withoutHostEveryCallIsNotImplemented()
    {
        const ChannelReply reply = HostFixture::call(QStringLiteral("getFileDates"), QStringLiteral("/"));
        QVERIFY(reply.isNotImplemented());
    }

    void replyArrivesOnCallingThread()
    {
        HostFixture host;
        // Starts as null, so the comparison at the end also fails if the coroutine never gets past
        // its co_await.
        QThread *replyThread = nullptr;
        auto task = [&]() -> QCoro::Task<> {
            co_await NativeChannel::instance().call(QStringLiteral("noSuchMethod"));
            replyThread = QThread::currentThread();
        };
        // Blocks until the coroutine has finished, which keeps the lambda and the locals it
        // captures by reference alive for all of its run.
        QCoro::waitFor(task());
        QCOMPARE(replyThread, QThread::currentThread());
    }
};

} // namespace tarvik_tests::native_channel_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::native_channel_test::NativeChannelTest)
#include "native_channel_test.moc"
