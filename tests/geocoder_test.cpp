/*
 * Drives address lookups against a loopback HTTP server and checks the reply that each call hands
 * back. initTestCase starts the server and publishes its address in an environment variable ahead
 * of the tests that go through DesktopServices; the tests that build a Geocoder pass a URL and,
 * where it matters, a timeout directly. A test queues a response or installs a handler, starts the
 * lookup and lets the event loop run until its Answers collector holds the reply. The server is
 * shared by the whole class, so requests pile up across tests and the handler is cleared after
 * each one.
 */
#include "host/desktop/geocoder.h"
#include "host/desktop/desktop_services.h"
#include "support/loopback_http_server.h"
#include "support/test_main.h"

#include <QAtomicInt>
#include <QMutex>
#include <QTest>
#include <QThread>

namespace tarvik_tests::geocoder_test {

using namespace tarvik;

namespace {

using Response = LoopbackHttpServer::Response;

// display_name is plain "Paris" while the address also has a state, so an expected "Paris,
// Île-de-France" can only have been built from the address part.
const QByteArray paris = R"([{"lat":"48.8588897","lon":"2.3200410","display_name":"Paris",
  "address":{"city":"Paris","state":"Île-de-France","country":"France"}}])";

// Collects the answers of one or more calls, whatever thread they come from.
struct Answers
{
    // Guards replies: the worker thread test appends on another thread while the main thread polls
    // count().
    QMutex mutex;
    QList<ChannelReply> replies;

    // The returned function holds a bare pointer to this object, so it may only be called while
    // the Answers is alive. Several calls may share one collector.
    DesktopServices::Reply collector()
    {
        return [this](ChannelReply reply) {
            QMutexLocker lock(&mutex);
            replies.append(std::move(reply));
        };
    }
    // Locks because it is polled while replies may still arrive. Tests read the list directly only
    // after this has reached the number they wait for.
    qsizetype count()
    {
        QMutexLocker lock(&mutex);
        return replies.size();
    }
};

} // namespace

class GeocoderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.listen());
        // Set before the first DesktopServices of this class is built, so that geocodeAddress
        // reaches the loopback server instead of a public service.
        qputenv("TARVIK_GEOCODER_URL", m_server.url().toEncoded());
    }

    // Runs after each test and each data row, so the handler of severalInFlightEachAnswerOnce
    // cannot answer requests of a later test that relies on queued responses.
    void cleanup() { m_server.setHandler({}); }

    // An empty code marks a success row, whose whole map must match. In an error row only
    // "message" is looked at, and an empty map there means that any non-empty message will do.
    void answersFromTheService_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<QString>("code"); // empty for success
        QTest::addColumn<QVariantMap>("expected"); // success map, or {"message": text}

        // The name joins place and state and leaves the country out: city Paris, state
        // Île-de-France and country France give "Paris, Île-de-France".
        const QVariantMap parisMap{{"latitude", 48.8588897},
                                   {"longitude", 2.3200410},
                                   {"displayName", QStringLiteral("Paris, Île-de-France")}};
        QTest::newRow("city and state, no country") << Response::json(paris) << QString()
                                                    << parisMap;
        QTest::newRow("town only")
            << Response::json(R"([{"lat":"-33.9","lon":"18.4","address":{"town":"Simonstown"}}])")
            << QString()
            << QVariantMap{{"latitude", -33.9}, {"longitude", 18.4},
                           {"displayName", QStringLiteral("Simonstown")}};
        QTest::newRow("village and state")
            << Response::json(R"([{"lat":"1","lon":"2","address":{"village":"V","state":"S",
                                   "country":"C"}}])")
            << QString()
            << QVariantMap{{"latitude", 1.0}, {"longitude", 2.0}, {"displayName", "V, S"}};
        // The country serves as the name only because there is neither a settlement nor a state;
        // the row before has all three and drops it.
        QTest::newRow("only a country")
            << Response::json(R"([{"lat":"46.8","lon":"8.2","address":{"country":"Schweiz"}}])")
            << QString()
            << QVariantMap{{"latitude", 46.8}, {"longitude", 8.2}, {"displayName", "Schweiz"}};
        // A road alone gives no name. The key stays in the map with an empty text, and since whole
        // maps are compared, leaving it out would fail the row.
        QTest::newRow("none of the three")
            << Response::json(R"([{"lat":"0.5","lon":"-0.5","address":{"road":"A1"}}])")
            << QString()
            << QVariantMap{{"latitude", 0.5}, {"longitude", -0.5}, {"displayName", ""}};
        // The altitude key appears only when the service sends one. The other success rows would
        // fail if it were added as a null or zero entry.
        QTest::newRow("altitude when given")
            << Response::json(R"([{"lat":"45.8","lon":"6.8","altitude":"4805.6"}])")
            << QString()
            << QVariantMap{{"latitude", 45.8}, {"longitude", 6.8}, {"altitude", 4805.6},
                           {"displayName", ""}};
        QTest::newRow("numbers instead of texts")
            << Response::json(R"([{"lat":10.25,"lon":-20.5}])") << QString()
            << QVariantMap{{"latitude", 10.25}, {"longitude", -20.5}, {"displayName", ""}};

        // The message quotes the address that was asked for, which is why answersFromTheService
        // searches for "Atlantis" in every row, even where the response is Paris.
        const QVariantMap none{{"message", QStringLiteral("No results found for 'Atlantis'")}};
        QTest::newRow("no place") << Response::json("[]") << "NO_RESULTS" << none;
        QTest::newRow("place without position")
            << Response::json(R"([{"display_name":"Atlantis"}])") << "NO_RESULTS" << none;
        // Latitude 123 lies beyond 90, and such a place counts as not found rather than as a
        // service error.
        QTest::newRow("position out of range")
            << Response::json(R"([{"lat":"123","lon":"0"}])") << "NO_RESULTS" << none;

        QTest::newRow("server error") << Response::json("{}", 503) << "GEOCODE_ERROR"
                                      << QVariantMap();
        QTest::newRow("malformed JSON") << Response::json("[{\"lat\": ") << "GEOCODE_ERROR"
                                        << QVariantMap();
        QTest::newRow("HTML instead of JSON") << Response::json("<html>busy</html>")
                                              << "GEOCODE_ERROR" << QVariantMap();
        // An object where a list is expected: its error text is passed on to the caller as the
        // message.
        QTest::newRow("service's own error")
            << Response::json(R"({"error":"Unable to geocode"})") << "GEOCODE_ERROR"
            << QVariantMap{{"message", "Unable to geocode"}};
        Response dropped;
        dropped.dropConnection = true;
        QTest::newRow("connection dropped") << dropped << "GEOCODE_ERROR" << QVariantMap();
    }

    void answersFromTheService()
    {
        QFETCH(Response, response);
        QFETCH(QString, code);
        QFETCH(QVariantMap, expected);
        m_server.enqueue(response);

        DesktopServices services;
        Answers answers;
        services.geocodeAddress(QStringLiteral("Atlantis"), answers.collector());
        // Keeps the event loop running while it waits, which the network reply needs in order to
        // arrive.
        QTRY_COMPARE(answers.count(), 1);
        const ChannelReply reply = answers.replies.first();
        if (code.isEmpty()) {
            QVERIFY2(reply.isSuccess(), qPrintable(reply.errorText()));
            QCOMPARE(reply.value().toMap(), expected);
        } else {
            QVERIFY(reply.isError());
            QCOMPARE(reply.code(), code);
            QVERIFY(!reply.message().isEmpty());
            // Rows without a fixed text stop at the non-empty check above, so wording that comes
            // from the network or JSON layer is not pinned down.
            if (expected.contains("message"))
                QCOMPARE(reply.message(), expected.value("message").toString());
        }
        QVERIFY(reply.details().isNull());
        QTest::qWait(50); // a second answer would show up here
        QCOMPARE(answers.count(), 1);
    }

    void requestCarriesTheAddressEscaped()
    {
        m_server.enqueue(Response::json(paris));
        // The server still holds the requests of earlier tests, so the new one is counted relative
        // to this number and then taken from the end of the list.
        const qsizetype before = m_server.requests().size();
        DesktopServices services;
        Answers answers;
        services.geocodeAddress(QStringLiteral("Rue A & B #5, Zürich + 1=2"), answers.collector());
        QTRY_COMPARE(answers.count(), 1);
        QCOMPARE(m_server.requests().size(), before + 1);
        const LoopbackHttpServer::Request &request = m_server.requests().last();
        QCOMPARE(request.method, QByteArray("GET"));
        // Each reserved character must be escaped to stay inside q: a raw & would start another
        // parameter, a raw # would begin the fragment, and + is often read as a space. The ü
        // becomes its two UTF-8 bytes, %C3%BC.
        QCOMPARE(request.target,
                 QByteArray("/search?format=jsonv2&addressdetails=1&limit=1"
                            "&q=Rue%20A%20%26%20B%20%235%2C%20Z%C3%BCrich%20%2B%201%3D2"));
        QVERIFY(request.header("User-Agent").startsWith("Tarvik/"));
    }

    void baseUrlWithPathKeepsIt()
    {
        // Only builds the URL, no request is sent. The base path ends in a slash, and the result
        // must keep "nominatim" and have a single slash before "search".
        const Geocoder geocoder(QUrl(QStringLiteral("https://geo.example/nominatim/")));
        QCOMPARE(geocoder.searchUrl(QStringLiteral("a")).toString(),
                 QStringLiteral("https://geo.example/nominatim/search?format=jsonv2"
                                "&addressdetails=1&limit=1&q=a"));
    }

    void severalInFlightEachAnswerOnce()
    {
        // Each search answers with the position of its own query, so crossed replies show.
        m_server.setHandler([](const LoopbackHttpServer::Request &request) {
            // Works because q is the last parameter and each query is a single character: a target
            // ending in "q=2" yields "2", so that search is answered with latitude 2 and longitude
            // 2.
            const QByteArray n = request.target.right(1);
            return Response::json("[{\"lat\":\"" + n + "\",\"lon\":\"" + n + "\"}]");
        });
        DesktopServices services;
        Answers first, second, third;
        services.geocodeAddress(QStringLiteral("1"), first.collector());
        services.geocodeAddress(QStringLiteral("2"), second.collector());
        services.geocodeAddress(QStringLiteral("3"), third.collector());
        QTRY_VERIFY(first.count() == 1 && second.count() == 1 && third.count() == 1);
        // Gives a duplicate time to arrive. The sum below would then be more than 3, whichever
        // collector received it.
        QTest::qWait(50);
        QCOMPARE(first.count() + second.count() + third.count(), 3);
        QCOMPARE(first.replies.first().value().toMap().value("latitude").toDouble(), 1.0);
        QCOMPARE(second.replies.first().value().toMap().value("latitude").toDouble(), 2.0);
        QCOMPARE(third.replies.first().value().toMap().value("latitude").toDouble(), 3.0);
    }

    // A search answer that never ends is cut off at the cap, and the connection closed.
    void endlessAnswerIsCutOffAtTheCap()
    {
        // Blanks are legal JSON whitespace, so what is sent does not count as malformed however
        // much of it has arrived.
        Response endless = Response::json(QByteArray(65536, ' '));
        endless.endless = true;
        m_server.enqueue(endless);
        const Geocoder geocoder(m_server.url(), 5000);
        Answers answers;
        geocoder.geocode(QStringLiteral("Somewhere"), answers.collector());
        QTRY_COMPARE(answers.count(), 1);
        QCOMPARE(answers.replies.first().code(), QStringLiteral("GEOCODE_ERROR"));
        // A timeout has the same code, so the text is what shows that the size cap ended the
        // request.
        QVERIFY(answers.replies.first().errorText().contains(QLatin1String("too large")));
        // The server may have sent more than the client accepted, since sockets buffer data on
        // both sides; the factor of four leaves room for that.
        QVERIFY(m_server.endlessBytesSent() < 4 * Geocoder::maxAnswerBytes);
        // The server learns of the closed connection through the event loop, so this has to be
        // polled.
        QTRY_COMPARE(m_server.endlessOpen(), 0);
    }

    void silentServiceTimesOut()
    {
        Response silent;
        silent.neverAnswer = true;
        m_server.enqueue(silent);
        // 300 ms is far below the five seconds that QTRY_COMPARE waits by default, so the lookup
        // gives up while the test is still watching.
        const Geocoder geocoder(m_server.url(), 300);
        Answers answers;
        geocoder.geocode(QStringLiteral("Somewhere"), answers.collector());
        QTRY_COMPARE(answers.count(), 1);
        QCOMPARE(answers.replies.first().code(), QStringLiteral("GEOCODE_ERROR"));
    }

    void worksOnAWorkerThread()
    {
        m_server.enqueue(Response::json(paris));
        QThread worker;
        worker.start();
        QObject context;
        // Makes the call below run in the worker's event loop: invokeMethod queues the function to
        // the thread its context object lives in.
        context.moveToThread(&worker);
        DesktopServices services;
        Answers answers;
        // Written on the worker before the collector takes its lock, and read here after count()
        // has taken the same lock, so the main thread sees the value.
        QThread *answeredOn = nullptr;
        QMetaObject::invokeMethod(&context, [&] {
            services.geocodeAddress(QStringLiteral("Paris"), [&](ChannelReply reply) {
                answeredOn = QThread::currentThread();
                answers.collector()(std::move(reply));
            });
        });
        QTRY_COMPARE(answers.count(), 1);
        // The reply must come on the thread that made the call, not on the main thread where the
        // services object was created.
        QCOMPARE(answeredOn, &worker);
        QVERIFY(answers.replies.first().isSuccess());
        // The thread has to be finished before its QThread is destroyed, as destroying a running
        // one aborts the program. quit() only asks the event loop to end; wait() blocks until it
        // has.
        worker.quit();
        worker.wait();
    }

private:
    LoopbackHttpServer m_server;
};

} // namespace tarvik_tests::geocoder_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::geocoder_test::GeocoderTest)
#include "geocoder_test.moc"
