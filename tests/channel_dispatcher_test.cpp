/*
 * Sends calls by method name through HostFixture::call and checks which kind of reply comes back:
 * an INVALID_ARG error, a not-implemented answer or a success holding null. Qt Test runs a slot
 * ending in _data first to fill a table, then runs the slot of the same name once per row, with
 * QFETCH reading the columns by name. The channel tests create a HostFixture before the static
 * call and hold it until they return. The last two tests skip the channel and call the
 * ChannelArguments readers directly, since those need nothing but a QVariant.
 */
#include "host/channel_arguments.h"
#include "host/desktop/desktop_services.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include <limits>

namespace tarvik_tests::channel_dispatcher_test {

using namespace tarvik;

namespace {

// Builds the map arguments in one expression. Insert replaces an earlier value, so if a key is
// listed twice the later entry wins.
QVariantMap mapOf(std::initializer_list<std::pair<QString, QVariant>> entries)
{
    QVariantMap map;
    for (const auto &[key, value] : entries)
        map.insert(key, value);
    return map;
}

// Must stay a path that does not exist: one test expects getFileDates to fail on it with
// GET_DATES_ERROR.
const QString somePath = QStringLiteral("/no/such/place");

} // namespace

class ChannelDispatcherTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs a method with an argument it must refuse and the exact message it answers.
    // Values are streamed in the order of the columns, and a plain literal is stored as a QString.
    void wrongArgumentKind_data()
    {
        QTest::addColumn<QString>("method");
        // Declared as QVariant so that nothing, a number, a list, a map and bytes can share one
        // column.
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("message");

        const QString path = QStringLiteral("Path required");
        // A default-built QVariant is invalid and stands for a call made without an argument.
        const QVariant none;
        const QVariant aMap = mapOf({{QStringLiteral("path"), somePath}});
        // QVariant can convert a QByteArray to text, so a reader that just asked for a string
        // would accept these rows. They hold the methods to the stored type.
        const QVariant bytes = QByteArray("/tmp");

        QTest::newRow("createBookmark, nothing") << "createBookmark" << none << path;
        QTest::newRow("createBookmark, map") << "createBookmark" << aMap << path;
        QTest::newRow("resolveBookmark, nothing")
            << "resolveBookmark" << none << "Bookmark data required";
        QTest::newRow("resolveBookmark, bytes")
            << "resolveBookmark" << bytes << "Bookmark data required";
        QTest::newRow("resolveBookmark, number")
            << "resolveBookmark" << QVariant(42) << "Bookmark data required";

        // The same message answers an argument that is no map, a missing key and a key whose value
        // is not text.
        const QString renameMessage = QStringLiteral("oldPath and newPath required");
        QTest::newRow("renameFile, text") << "renameFile" << QVariant(somePath) << renameMessage;
        QTest::newRow("renameFile, no newPath")
            << "renameFile" << QVariant(mapOf({{QStringLiteral("oldPath"), somePath}}))
            << renameMessage;
        // The number 7 would convert to the text "7"; the row requires an error instead of a
        // rename to that name.
        QTest::newRow("renameFile, numeric newPath")
            << "renameFile"
            << QVariant(mapOf({{QStringLiteral("oldPath"), somePath},
                               {QStringLiteral("newPath"), 7}}))
            << renameMessage;
        // Map keys compare with case, so "OldPath" leaves oldPath missing although newPath is
        // fine.
        QTest::newRow("renameFile, wrongly cased key")
            << "renameFile"
            << QVariant(mapOf({{QStringLiteral("OldPath"), somePath},
                               {QStringLiteral("newPath"), somePath}}))
            << renameMessage;

        const QString datesMessage = QStringLiteral("Path and dates required");
        QTest::newRow("setFileDates, text") << "setFileDates" << QVariant(somePath) << datesMessage;
        QTest::newRow("setFileDates, no path")
            << "setFileDates" << QVariant(mapOf({{QStringLiteral("modified"), 1.0e12}}))
            << datesMessage;
        QTest::newRow("setFileDates, numeric path")
            << "setFileDates" << QVariant(mapOf({{QStringLiteral("path"), 3}})) << datesMessage;

        // The map has both keys that the renameFile message asks for, yet the batch method refuses
        // it: a single rename is not taken as a batch of one.
        QTest::newRow("renameFiles, one rename")
            << "renameFiles"
            << QVariant(mapOf({{QStringLiteral("oldPath"), somePath},
                               {QStringLiteral("newPath"), somePath}}))
            << "Renames required";
        QTest::newRow("setFileDatesBatch, list") << "setFileDatesBatch"
                                                 << QVariant(QVariantList{aMap})
                                                 << "Changes required";

        // These methods take the path as the bare argument. A map with a valid "path" key inside
        // is not unpacked for them.
        QTest::newRow("getFileDates, map") << "getFileDates" << aMap << path;
        QTest::newRow("stopAccessing, nothing") << "stopAccessing" << none << path;
        QTest::newRow("revealInFinder, number") << "revealInFinder" << QVariant(1) << path;
        // A list holding one string is something QVariant can turn into that string, so this is
        // another conversion that must not happen.
        QTest::newRow("copyToClipboard, list")
            << "copyToClipboard" << QVariant(QStringList{somePath}) << path;
        QTest::newRow("moveToTrash, real") << "moveToTrash" << QVariant(1.5) << path;

        QTest::newRow("renderPdfPage, text") << "renderPdfPage" << QVariant(somePath) << path;
        // Leaving out maxDimension is allowed, as the maxDimension test shows with its fallback,
        // but leaving out the path is an error.
        QTest::newRow("renderPdfPage, no path")
            << "renderPdfPage" << QVariant(mapOf({{QStringLiteral("maxDimension"), 400}}))
            << path;
        QTest::newRow("renderPdfPage, bytes path")
            << "renderPdfPage" << QVariant(mapOf({{QStringLiteral("path"), bytes}})) << path;
        QTest::newRow("convertHeicToJpeg, map") << "convertHeicToJpeg" << aMap << path;
        QTest::newRow("geocodeAddress, nothing")
            << "geocodeAddress" << none << "Address string required";
        QTest::newRow("geocodeAddress, map")
            << "geocodeAddress" << aMap << "Address string required";
        QTest::newRow("readImageMetadata, bool") << "readImageMetadata" << QVariant(true) << path;

        const QString metaMessage = QStringLiteral("Path and metadata required");
        QTest::newRow("writeImageMetadata, text")
            << "writeImageMetadata" << QVariant(somePath) << metaMessage;
        QTest::newRow("writeImageMetadata, no path")
            << "writeImageMetadata" << QVariant(mapOf({{QStringLiteral("title"), somePath}}))
            << metaMessage;
    }

    void wrongArgumentKind()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        QFETCH(QString, message);
        HostFixture host;
        const ChannelReply reply = HostFixture::call(method, argument);
        // Checked first, with the reply's text as the failure message, because the code and
        // message below mean something only for an error reply.
        QVERIFY2(reply.isError(), qPrintable(reply.errorText()));
        QCOMPARE(reply.code(), QStringLiteral("INVALID_ARG"));
        QCOMPARE(reply.message(), message);
        QVERIFY(reply.details().isNull());
    }

    void unknownNameIsNotImplemented_data()
    {
        QTest::addColumn<QString>("method");
        // Differs from getFileDates in the first letter alone, so names must match with case. The
        // next rows do the same for a trailing space and an extra letter.
        QTest::newRow("other case") << QStringLiteral("GetFileDates");
        QTest::newRow("all lower case") << QStringLiteral("renamefile");
        QTest::newRow("trailing space") << QStringLiteral("moveToTrash ");
        QTest::newRow("misspelt") << QStringLiteral("revealInFinderr");
        QTest::newRow("empty") << QString();
    }

    void unknownNameIsNotImplemented()
    {
        // The answer must be not-implemented rather than INVALID_ARG, so the name is decided
        // before the argument is judged.
        QFETCH(QString, method);
        HostFixture host;
        // The argument is valid for the near-miss, so only the name can decide.
        QVERIFY(HostFixture::call(method, somePath).isNotImplemented());
    }

    // Without a GUI application (the command-line front) the desktop methods
    // still answer, and do nothing.
    void desktopMethodsWithoutGui_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("reveal") << QStringLiteral("revealInFinder");
        QTest::newRow("clipboard") << QStringLiteral("copyToClipboard");
        QTest::newRow("stop accessing") << QStringLiteral("stopAccessing");
    }

    void desktopMethodsWithoutGui()
    {
        QFETCH(QString, method);
        HostFixture host;
        // A folder that really exists, so the argument gives no reason to refuse; it is deleted
        // when the test returns.
        QTemporaryDir dir;
        const ChannelReply reply = HostFixture::call(method, dir.path());
        QVERIFY2(reply.isSuccess(), qPrintable(reply.errorText()));
        QVERIFY(reply.value().isNull());
    }

    // The command line runs without the window's library: the calls that need
    // it answer not-implemented instead of reaching a library that is not there.
    void desktopMethodsWithoutTheWindowLibrary_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("argument");
        QTest::newRow("reveal") << QStringLiteral("revealInFinder") << QVariant(somePath);
        QTest::newRow("clipboard") << QStringLiteral("copyToClipboard") << QVariant(somePath);
        // Takes its path inside a map, unlike the other rows, so each method gets an argument of
        // the kind it accepts.
        QTest::newRow("pdf") << QStringLiteral("renderPdfPage")
                             << QVariant(mapOf({{"path", somePath}}));
        QTest::newRow("heic") << QStringLiteral("convertHeicToJpeg") << QVariant(somePath);
        QTest::newRow("geocode") << QStringLiteral("geocodeAddress") << QVariant(somePath);
    }

    void desktopMethodsWithoutTheWindowLibrary()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, argument);
        HostFixture host;
        DesktopCalls::setFactory(nullptr); // before the first desktop call
        // Runs on leaving the function, also when a failed check returns early, so the tests that
        // follow find the factory installed again.
        const auto restore = qScopeGuard([] { DesktopServices::install(); });
        QVERIFY(HostFixture::call(method, argument).isNotImplemented());
        // The file calls stay.
        QCOMPARE(HostFixture::call(QStringLiteral("getFileDates"), somePath).code(),
                 QStringLiteral("GET_DATES_ERROR"));
    }

    // Integers of several widths are taken as they are; everything else in the table falls back to
    // 800.
    void maxDimension_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("absent") << QVariant() << 800;
        QTest::newRow("int") << QVariant(400) << 400;
        QTest::newRow("qlonglong") << QVariant(qlonglong(256)) << 256;
        QTest::newRow("unsigned") << QVariant(300u) << 300;
        // A real number is refused even when it is whole, so 400.0 gives 800 and not 400.
        QTest::newRow("whole real") << QVariant(400.0) << 800;
        QTest::newRow("text") << QVariant(QStringLiteral("400")) << 800;
        QTest::newRow("bool") << QVariant(true) << 800;
        // Larger than the int maximum of 2147483647. Cutting it down to 32 bits would give
        // 705032704, so the range has to be checked before narrowing.
        QTest::newRow("beyond int") << QVariant(qlonglong(5'000'000'000)) << 800;
        // Read as a signed 64-bit number this value would be -1, which would pass a check against
        // the upper bound alone.
        QTest::newRow("beyond int, unsigned")
            << QVariant(std::numeric_limits<qulonglong>::max()) << 800;
    }

    void maxDimension()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        QCOMPARE(ChannelArguments::maxDimension(value), expected);
    }

    // Unlike maxDimension, this reader accepts reals and negative numbers. Where present is false,
    // the 0.0 is a filler that the test does not compare.
    void instant_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("expected");
        QTest::newRow("real") << QVariant(1.0e12 + 0.5) << true << 1.0e12 + 0.5;
        QTest::newRow("int") << QVariant(-5) << true << -5.0;
        // Too large for an int but below 2^53, so a double holds it exactly.
        QTest::newRow("qlonglong")
            << QVariant(qlonglong(1'000'000'000'123)) << true << 1'000'000'000'123.0;
        QTest::newRow("text") << QVariant(QStringLiteral("1000")) << false << 0.0;
        QTest::newRow("bool") << QVariant(true) << false << 0.0;
        // NaN and infinity are doubles by type, so the type check alone would let them through;
        // they must count as absent.
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << false << 0.0;
        QTest::newRow("infinity")
            << QVariant(std::numeric_limits<double>::infinity()) << false << 0.0;
        QTest::newRow("null") << QVariant() << false << 0.0;
    }

    void instant()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, present);
        QFETCH(double, expected);
        const auto result = ChannelArguments::instant(value);
        // A mismatch returns here, so the dereference below is reached only when the optional
        // holds a value.
        QCOMPARE(result.has_value(), present);
        if (present)
            QCOMPARE(*result, expected);
    }
};

} // namespace tarvik_tests::channel_dispatcher_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::channel_dispatcher_test::ChannelDispatcherTest)
#include "channel_dispatcher_test.moc"
