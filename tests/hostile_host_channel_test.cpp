#include "host/host_channel.h"
#include "support/test_main.h"

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tarvik_tests::hostile_host_channel_test {

using namespace tarvik;

using namespace std::chrono_literals;

namespace {

// Replies in the order they arrived, by the label each call was sent with.
struct Replies
{
    QStringList order;
    QMap<QString, ChannelReply> byLabel;
    QMap<QString, int> counts;

    ChannelTransport::ReplyHandler handler(const QString &label)
    {
        return [this, label](ChannelReply reply) {
            order.append(label);
            byLabel.insert(label, reply);
            ++counts[label];
        };
    }
};

// Blocks every call whose argument is the text "stuck" until released.
struct Blocker
{
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    std::shared_ptr<QSemaphore> entered = std::make_shared<QSemaphore>();

    HostChannel::CallHook hook() const
    {
        return [gate = gate, entered = entered](const QString &, const QVariant &argument) {
            const QVariantMap map = argument.toMap();
            if (argument == QVariant(QStringLiteral("stuck"))
                || map.value(QStringLiteral("path")) == QStringLiteral("stuck")
                || map.value(QStringLiteral("oldPath")) == QStringLiteral("stuck")) {
                entered->release();
                gate->acquire();
            }
        };
    }
    ~Blocker() { gate->release(1000); } // lets a stuck worker finish when the test ends
};

// A channel with a short limit whose calls about "stuck" block, and its replies.
struct StuckChannel
{
    Blocker blocker;
    HostChannel channel;
    Replies replies;

    explicit StuckChannel(std::chrono::milliseconds limit)
    {
        channel.setCallLimit(limit);
        channel.setCallHook(blocker.hook());
    }
    void send(const char *method, const QVariant &argument, const QString &label)
    {
        channel.send(QString::fromLatin1(method), argument, replies.handler(label));
    }
};

} // namespace

class HostileHostChannelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_file;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("plain.txt"));
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    void stuckCallIsAnsweredWithTheMethodsError_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("code"); // empty: a success
        QTest::addColumn<QVariant>("value");

        const QVariantMap stuckPath{{QStringLiteral("path"), QStringLiteral("stuck")}};
        QTest::newRow("pdf") << "renderPdfPage" << QVariant(stuckPath) << "PDF_ERROR" << QVariant();
        QTest::newRow("heic") << "convertHeicToJpeg" << QVariant(QStringLiteral("stuck"))
                              << "CONVERT_ERROR" << QVariant();
        QTest::newRow("metadata read gives nothing")
            << "readImageMetadata" << QVariant(QStringLiteral("stuck")) << QString()
            << QVariant(QVariantMap());
        QTest::newRow("metadata write") << "writeImageMetadata" << QVariant(stuckPath)
                                        << "META_ERROR" << QVariant();
        QTest::newRow("dates") << "getFileDates" << QVariant(QStringLiteral("stuck"))
                               << "GET_DATES_ERROR" << QVariant();
        QTest::newRow("clipboard claims no success")
            << "copyToClipboard" << QVariant(QStringLiteral("stuck")) << "HOST_TIMEOUT"
            << QVariant();
    }

    // The stuck call is answered once, the calls queued behind it run on a fresh
    // worker in the order they were sent, and the late answer of the stuck
    // handler, when it finally returns, reaches nobody.
    void stuckCallIsAnsweredWithTheMethodsError()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(QString, code);
        QFETCH(QVariant, value);

        StuckChannel stuckChannel(200ms);
        auto &[blocker, channel, replies] = stuckChannel;
        channel.send(method, argument, replies.handler(QStringLiteral("stuck")));
        for (const QString &label : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            stuckChannel.send("getFileDates", m_file, label);

        QTRY_COMPARE(replies.order.size(), 4);
        QCOMPARE(replies.order, QStringList({"stuck", "a", "b", "c"}));
        const ChannelReply stuck = replies.byLabel.value(QStringLiteral("stuck"));
        if (code.isEmpty()) {
            QVERIFY(stuck.isSuccess());
            QCOMPARE(stuck.value(), value);
        } else {
            QVERIFY(stuck.isError());
            QCOMPARE(stuck.code(), code);
            QVERIFY(!stuck.message().isEmpty());
        }
        for (const QString &label : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            QVERIFY(replies.byLabel.value(label).isSuccess());
        QCOMPARE(channel.abandonedWorkers(), 1);

        // The stuck handler comes back and answers: nobody hears it.
        blocker.gate->release();
        stuckChannel.send("getFileDates", m_file, QStringLiteral("d"));
        QTRY_COMPARE(replies.counts.value(QStringLiteral("d")), 1);
        QTest::qWait(50);
        QCOMPARE(replies.counts.value(QStringLiteral("stuck")), 1);
    }

    // Two stuck calls in a row each cost one worker; calls between and after go on.
    void everyStuckCallGetsAFreshWorker()
    {
        StuckChannel stuck(150ms);
        stuck.send("convertHeicToJpeg", QStringLiteral("stuck"), QStringLiteral("1"));
        stuck.send("getFileDates", m_file, QStringLiteral("2"));
        stuck.send("readImageMetadata", QStringLiteral("stuck"), QStringLiteral("3"));
        stuck.send("getFileDates", m_file, QStringLiteral("4"));
        Replies &replies = stuck.replies;
        QTRY_COMPARE(replies.order, QStringList({"1", "2", "3", "4"}));
        QCOMPARE(stuck.channel.abandonedWorkers(), 2);
        QVERIFY(replies.byLabel.value(QStringLiteral("4")).isSuccess());
    }

    // Asking again about the file that got a call stuck answers at once, without
    // spending another worker on it; other files and other methods still run.
    void theSameStuckCallIsNotTriedAgain()
    {
        StuckChannel stuck(150ms);
        Replies &replies = stuck.replies;
        stuck.send("convertHeicToJpeg", QStringLiteral("stuck"), QStringLiteral("first"));
        QTRY_COMPARE(replies.order.size(), 1);
        stuck.send("convertHeicToJpeg", QStringLiteral("stuck"), QStringLiteral("again"));
        stuck.send("getFileDates", m_file, QStringLiteral("other"));
        QTRY_COMPARE(replies.order, QStringList({"first", "again", "other"}));
        QCOMPARE(replies.byLabel.value(QStringLiteral("again")).code(),
                 QStringLiteral("CONVERT_ERROR"));
        QVERIFY(replies.byLabel.value(QStringLiteral("other")).isSuccess());
        QCOMPARE(stuck.blocker.entered->available(), 1);
        QCOMPARE(stuck.channel.abandonedWorkers(), 1);
    }

    // Calls without a "path" (a rename) are told apart by their whole argument: a
    // rename that got stuck refuses itself again, not every other rename.
    void aStuckRenameDoesNotRefuseOtherRenames()
    {
        StuckChannel stuck(150ms);
        Replies &replies = stuck.replies;
        const QString target = m_dir.filePath(QStringLiteral("renamed.txt"));
        const QString source = m_dir.filePath(QStringLiteral("to-rename.txt"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QVariantMap stuckRename{{QStringLiteral("oldPath"), QStringLiteral("stuck")},
                                      {QStringLiteral("newPath"), target}};
        stuck.send("renameFile", stuckRename, QStringLiteral("stuck"));
        QTRY_COMPARE(replies.order.size(), 1);
        stuck.send("renameFile", stuckRename, QStringLiteral("again"));
        stuck.send("renameFile",
                   QVariantMap{{QStringLiteral("oldPath"), source},
                               {QStringLiteral("newPath"), target}},
                   QStringLiteral("other"));
        QTRY_COMPARE(replies.order, QStringList({"stuck", "again", "other"}));
        QCOMPARE(replies.byLabel.value(QStringLiteral("again")).code(),
                 QStringLiteral("RENAME_ERROR"));
        QVERIFY(replies.byLabel.value(QStringLiteral("other")).isSuccess());
        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(stuck.channel.abandonedWorkers(), 1);
    }

    // A caller that sends its next call from the reply (as every awaiting flow does)
    // gets each call run once: a rename run twice fails the second time, and a date
    // change is recorded twice.
    void aCallSentFromAReplyRunsEachCallOnce()
    {
        HostChannel channel;
        auto runs = std::make_shared<QMap<QString, int>>();
        channel.setCallHook([runs](const QString &, const QVariant &argument) {
            ++(*runs)[argument.toString()]; // the hook runs on the worker, one call at a time
        });
        Replies replies;
        const QString second = m_file + QStringLiteral(".none");
        channel.send(QStringLiteral("getFileDates"), m_file, [&](ChannelReply reply) {
            replies.handler(QStringLiteral("first"))(reply);
            channel.send(QStringLiteral("getFileDates"), second,
                         replies.handler(QStringLiteral("second")));
        });
        QTRY_COMPARE(replies.order, QStringList({"first", "second"}));
        QTest::qWait(50);
        QCOMPARE(runs->value(m_file), 1);
        QCOMPARE(runs->value(second), 1);
    }

    // A handler that takes a while but returns within the limit keeps its answer.
    void slowCallWithinTheLimitIsNotGivenUp()
    {
        HostChannel channel;
        channel.setCallLimit(5s);
        channel.setCallHook([](const QString &, const QVariant &) { QThread::msleep(100); });
        Replies replies;
        channel.send(QStringLiteral("getFileDates"), m_file, replies.handler(QStringLiteral("a")));
        QTRY_COMPARE(replies.order.size(), 1);
        QVERIFY(replies.byLabel.value(QStringLiteral("a")).isSuccess());
        QCOMPARE(channel.abandonedWorkers(), 0);
    }

    // Closing the program while a call is stuck waits no longer than the limit.
    void shutdownDoesNotWaitForAStuckCall()
    {
        auto stuck = std::make_unique<StuckChannel>(100ms);
        const std::shared_ptr<QSemaphore> gate = stuck->blocker.gate;
        stuck->send("renderPdfPage", QVariantMap{{QStringLiteral("path"), QStringLiteral("stuck")}},
                    QStringLiteral("stuck"));
        QVERIFY(stuck->blocker.entered->tryAcquire(1, 5000));
        // Members go in reverse order: the channel's destructor returns after the
        // limit although the handler is still blocked; the blocker then lets it go.
        stuck.reset();
        QVERIFY(gate->available() > 0);
    }

    void limitComesFromTheEnvironment()
    {
        qputenv("TARVIK_HOST_CALL_LIMIT_MS", "1234");
        QCOMPARE(HostChannel().callLimit(), 1234ms);
        qputenv("TARVIK_HOST_CALL_LIMIT_MS", "nonsense");
        QCOMPARE(HostChannel().callLimit(), HostChannel::defaultCallLimit);
        qunsetenv("TARVIK_HOST_CALL_LIMIT_MS");
    }
};

} // namespace tarvik_tests::hostile_host_channel_test

TARVIK_TEST_MAIN(tarvik_tests::hostile_host_channel_test::HostileHostChannelTest)
#include "hostile_host_channel_test.moc"
