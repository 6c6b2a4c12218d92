// Applying accepted AI suggestions to real files through the real host: names,
// date prefixes, collisions, dates, EXIF and title/caption, checked with
// exiftool and stat as well as our own reader.

#include "services/ai/ai_rename_applier.h"
#include "service_test_files.h"
#include "support/fixture_files.h"
#include "support/host_fixture.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace tarvik_tests::ai_rename_applier_test {

using namespace tarvik;

// Each change made here is a step of its own.
constexpr JournalStepHandle ownStep = JournalStepHandle::ownStep();

using namespace ServiceTestFiles;

namespace {

// People, place and activity are the same for every item, so applyOne can expect one fixed
// caption. Without an estimate the item carries none at all, rather than an empty text.
AiRenameReviewItem itemFor(const QString &path, const QString &name,
                           const std::optional<QString> &estimate = std::nullopt)
{
    AiRenameSuggestion suggestion;
    suggestion.originalPath = path;
    suggestion.originalName = QFileInfo(path).fileName();
    suggestion.filename = name;
    suggestion.dateEstimate = estimate;
    suggestion.people = {QStringLiteral("Jorvi"), QStringLiteral("Lissel")};
    suggestion.location = QStringLiteral("harbour");
    suggestion.activity = QStringLiteral("graduation");
    suggestion.confidence = QStringLiteral("high");
    return AiRenameReviewItem(suggestion);
}

// Waits for the coroutine to finish, so the files can be checked as soon as this returns. The
// title and caption option keeps its default, which writes both; titleAndCaptionOff sets its own
// options for that reason.
AiRenameApplyOutcome applyItems(const QList<AiRenameReviewItem> &items, bool prependDate = true)
{
    AiRenameApplyOptions options;
    options.prependDate = prependDate;
    return QCoro::waitFor(AiRenameApplier().apply(ownStep, items, options));
}

// Asks the system directly instead of going through Qt's file classes. Fractions of a second are
// dropped, so the result compares equal to dates given in whole seconds; a file that cannot be
// read gives an invalid date.
QDateTime modifiedTime(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec);
}

} // namespace

// The tests work in one temporary folder and compare its full listing, so a file left by an
// earlier test would break them. QTest calls init() before each test function and each data row,
// which empties the folder of files.
class AiRenameApplierTest : public QObject
{
    Q_OBJECT

    HostFixture m_host;
    QTemporaryDir m_dir;

    // Only DateTimeOriginal is written for a given date, never CreateDate. applyOne relies on this
    // to tell a date that was there before from one the applier wrote.
    QString photo(const QString &name, const QString &exifDate = {})
    {
        const QString path = FixtureFiles::makeJpeg(m_dir.path(), name);
        if (!exifDate.isEmpty())
            exifWrite({QStringLiteral("-DateTimeOriginal=") + exifDate}, path);
        return path;
    }

private Q_SLOTS:
    void init()
    {
        // Folders and dangling links are not in this listing and stay behind, which is why the
        // narrative test that plants them clears its place itself.
        QDir dir(m_dir.path());
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
            dir.remove(name);
    }

    // Each row gives one photo and one suggestion, then the name, file date, EXIF date and title
    // expected afterwards. An invalid date or an empty text in the expected columns means that
    // nothing may have been written there.
    void applyOne_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("exifDate"); // already in the photo; empty: none
        QTest::addColumn<QString>("name");      // the item's name text
        QTest::addColumn<QString>("estimate");  // empty: none
        QTest::addColumn<bool>("prependDate");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QDateTime>("fileTime"); // invalid: left as it was
        QTest::addColumn<QString>("exifAfter");  // DateTimeOriginal afterwards
        QTest::addColumn<QString>("title");

        const QString ceremony = QStringLiteral("jorvi-graduation-ceremony");
        const QDateTime june2003(QDate(2003, 6, 14), QTime(10, 30));
        // An estimate is turned into one fixed moment: "late 1990s" becomes the year 1997, and a
        // year without a month is dated 1 July at noon. The name prefix shows only what is known,
        // so it is "1997" and not "1997-07-01".
        const QDateTime july1997(QDate(1997, 7, 1), QTime(12, 0));
        // The photo's own date gives a prefix down to the day and the estimate is ignored. The
        // extension also changes from .JPG to .jpg.
        QTest::newRow("EXIF date wins, nothing written")
            << "IMG_0042.JPG" << "2003:06:14 10:30:00" << ceremony << "late 1990s" << true
            << "2003-06-14 - jorvi-graduation-ceremony.jpg" << june2003 << "2003:06:14 10:30:00"
            << ceremony;
        QTest::newRow("estimate gives prefix, dates and EXIF")
            << "IMG_0042.JPG" << "" << ceremony << "late 1990s" << true
            << "1997 - jorvi-graduation-ceremony.jpg" << july1997 << "1997:07:01 12:00:00"
            << ceremony;
        QTest::newRow("prefix off still dates")
            << "IMG_0042.JPG" << "" << ceremony << "late 1990s" << false
            << "jorvi-graduation-ceremony.jpg" << july1997 << "1997:07:01 12:00:00" << ceremony;
        // The prefix "2001-05 - " is cut off before the EXIF date goes in front, so the name does
        // not end up with two dates. The title is "beach" alone.
        QTest::newRow("edited prefix replaced by EXIF date")
            << "IMG_7.jpg" << "2003:06:14 10:30:00" << "2001-05 - beach" << "" << true
            << "2003-06-14 - beach.jpg" << june2003 << "2003:06:14 10:30:00" << "beach";
        // With no EXIF date and no estimate the typed prefix stays in the file name, but it is not
        // taken as a date: neither the file time nor the EXIF is touched. The title still loses
        // it.
        QTest::newRow("edited prefix kept without dates")
            << "IMG_7.jpg" << "" << "2001-05 - beach" << "" << true << "2001-05 - beach.jpg"
            << QDateTime() << "" << "beach";
        // Each bad character becomes one dash and the space after the colon stays, hence "party-
        // night".
        QTest::newRow("slash and colon replaced")
            << "IMG_8.jpg" << "" << "dinner/party: night" << "" << true
            << "dinner-party- night.jpg" << QDateTime() << "" << "dinner-party- night";
        QTest::newRow("control characters replaced")
            << "IMG_9.jpg" << "" << "line\nbreak\ttab" << "" << true << "line-break-tab.jpg"
            << QDateTime() << "" << "line-break-tab";
        // U+202E turns the text after it right to left, so "gpj.exe" would be displayed as
        // "exe.jpg"; it is dropped without a dash. U+2028 becomes one dash, and U+007F and U+0085
        // become one each, which gives "x--y".
        QTest::newRow("bidi controls dropped, C1, DEL and line separators replaced")
            << "IMG_10.jpg" << "" << QStringLiteral("cat\u202Egpj.exe\u2028x\u007F\u0085y")
            << "" << true << "catgpj.exe-x--y.jpg" << QDateTime() << "" << "catgpj.exe-x--y";
        // All leading dots go, here two. A name of nothing but dots is refused instead, see
        // namesThatAreNoNames.
        QTest::newRow("leading dot would hide the photo")
            << "IMG_11.jpg" << "" << "..hidden party" << "" << true << "hidden party.jpg"
            << QDateTime() << "" << "hidden party";
        // There is no year 0 in QDate and no 31 February, so these estimates count as absent: the
        // photo gets its name and title, but no prefix and no dates.
        for (const char *estimate : {"late 0000s", "0000-01-01", "2019-02-31"}) {
            QTest::addRow("no estimate: %s", estimate)
                << "IMG_12.jpg" << "" << "party" << estimate << true << "party.jpg"
                << QDateTime() << "" << "party";
        }
        // The target is the photo itself, which must not be reported as a collision with an
        // existing file.
        QTest::newRow("same path: no rename, still dated and titled")
            << "IMG_1.jpg" << "" << "IMG_1" << "1985" << false << "IMG_1.jpg"
            << QDateTime(QDate(1985, 7, 1), QTime(12, 0)) << "1985:07:01 12:00:00" << "IMG_1";
    }

    void applyOne()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, exifDate);
        QFETCH(QString, name);
        QFETCH(QString, estimate);
        QFETCH(bool, prependDate);
        QFETCH(QString, newName);
        QFETCH(QDateTime, fileTime);
        QFETCH(QString, exifAfter);
        QFETCH(QString, title);

        const QString path = photo(fileName, exifDate);
        QVERIFY(!path.isEmpty());
        // An old date, so that "left as it was" cannot pass by being "just now".
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5)),
                                     QFileDevice::FileModificationTime));
        }
        // Read back before the apply, so that a failure to set the old date shows here and not as
        // a wrong result of the applier.
        const QDateTime before = modifiedTime(path);
        QCOMPARE(before, QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5)));
        const AiRenameApplyOutcome outcome = applyItems(
            {itemFor(path, name, estimate.isEmpty() ? std::nullopt : std::optional(estimate))},
            prependDate);

        const QString newPath = m_dir.filePath(newName);
        QCOMPARE(outcome.errors, QStringList());
        // The outcome names the file by its new path, not by the one the suggestion was made for.
        QCOMPARE(outcome.handledPaths, QStringList{newPath});
        // One file, in the same folder, under the new name.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{newName});
        QCOMPARE(modifiedTime(newPath), fileTime.isValid() ? fileTime : before);
        QCOMPARE(exifTag(newPath, QStringLiteral("DateTimeOriginal")), exifAfter);
        // Our writer sets CreateDate with DateTimeOriginal: absent means never written.
        const bool written = exifDate.isEmpty() && !exifAfter.isEmpty();
        // In the first row the date was there already, so `written` is false and CreateDate must
        // be missing although DateTimeOriginal is set. In the second row the estimate was written,
        // so both must be there.
        QCOMPARE(!exifTag(newPath, QStringLiteral("CreateDate")).isEmpty(), written);
        QCOMPARE(exifTag(newPath, QStringLiteral("IPTC:Headline")), title);
        // Built from the activity, people and location that itemFor sets.
        QCOMPARE(exifTag(newPath, QStringLiteral("IPTC:Caption-Abstract")),
                 QStringLiteral("graduation. People: Jorvi, Lissel. Location: harbour"));
    }

    // Only the metadata is switched off: the photo is still renamed, and without any date it
    // becomes plain "quiet.jpg".
    void titleAndCaptionOff()
    {
        const QString path = photo(QStringLiteral("IMG_2.jpg"));
        AiRenameApplyOptions options;
        options.writeTitleCaption = false;
        const AiRenameApplyOutcome outcome = QCoro::waitFor(
            AiRenameApplier().apply(ownStep, {itemFor(path, QStringLiteral("quiet"))}, options));
        QCOMPARE(outcome.errors, QStringList());
        QCOMPARE(exifTag(m_dir.filePath(QStringLiteral("quiet.jpg")),
                         QStringLiteral("IPTC:Headline")),
                 QString());
    }

    // Both items lead to "1985 - beach.jpg". They are applied in list order, so the first takes
    // the name and the second is refused.
    void twoItemsOnOneName()
    {
        const QString first = photo(QStringLiteral("IMG_1.jpg"));
        const QString second = photo(QStringLiteral("IMG_2.jpg"));
        const QByteArray secondBytes = FixtureFiles::read(second);
        QList<std::pair<int, int>> steps;
        const AiRenameApplyOutcome outcome = QCoro::waitFor(AiRenameApplier().apply(ownStep, 
            {itemFor(first, QStringLiteral("beach"), QStringLiteral("1985")),
             itemFor(second, QStringLiteral("beach"), QStringLiteral("1985"))},
            {}, [&steps](int done, int total) { steps.append({done, total}); }));

        QCOMPARE(outcome.handledPaths,
                 QStringList{m_dir.filePath(QStringLiteral("1985 - beach.jpg"))});
        QCOMPARE(outcome.errors,
                 QStringList{QStringLiteral("Collision: 1985 - beach.jpg already exists")});
        // The second stays exactly as it was: no rename, no dates, no metadata.
        QCOMPARE(FixtureFiles::read(second), secondBytes);
        // Progress counts the refused item too, so it reaches the total even when items fail.
        QCOMPARE(steps, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    }

    void namesThatAreNoNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << "" << "IMG_3.jpg: The new name is empty";
        QTest::newRow("blank") << "   " << "IMG_3.jpg: The new name is empty";
        QTest::newRow("dot") << "." << "IMG_3.jpg: \".\" is not a file name";
        QTest::newRow("dot dot") << ".." << "IMG_3.jpg: \"..\" is not a file name";
    }

    // The estimate would turn even an empty text into "1985 - .jpg", so the name has to be judged
    // before the prefix is added. The unchanged bytes show that the refusal also comes before any
    // date or metadata is written.
    void namesThatAreNoNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        const QString path = photo(QStringLiteral("IMG_3.jpg"));
        const QByteArray bytes = FixtureFiles::read(path);
        const AiRenameApplyOutcome outcome =
            applyItems({itemFor(path, name, QStringLiteral("1985"))});
        QCOMPARE(outcome.errors, QStringList{error});
        QVERIFY(outcome.handledPaths.isEmpty());
        QCOMPARE(FixtureFiles::read(path), bytes);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"IMG_3.jpg"});
    }

    // Someone else renamed or deleted the file between review and apply; the
    // next item still goes through.
    void vanishedFile()
    {
        const QString gone = photo(QStringLiteral("IMG_4.jpg"));
        const QString kept = photo(QStringLiteral("IMG_5.jpg"));
        QVERIFY(QFile::rename(gone, m_dir.filePath(QStringLiteral("elsewhere.jpg"))));
        const AiRenameApplyOutcome outcome =
            applyItems({itemFor(gone, QStringLiteral("one")),
                        itemFor(kept, QStringLiteral("two"))});
        QCOMPARE(outcome.errors.size(), 1);
        // Only the start is compared: the line must name the photo, while the rest depends on how
        // the rename failed.
        QVERIFY2(outcome.errors[0].startsWith(QStringLiteral("IMG_4.jpg: ")),
                 qPrintable(outcome.errors[0]));
        QCOMPARE(outcome.handledPaths, QStringList{m_dir.filePath(QStringLiteral("two.jpg"))});
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("elsewhere.jpg"))));
    }

    // The rename goes through, the EXIF write cannot: the line says both.
    void readOnlyFile()
    {
        const QString path = photo(QStringLiteral("IMG_6.jpg"));
        const QByteArray bytes = FixtureFiles::read(path);
        // Renaming needs write permission on the folder, not on the file, so the new name succeeds
        // while writing into the photo is refused.
        QVERIFY(QFile::setPermissions(path,
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const AiRenameApplyOutcome outcome =
            applyItems({itemFor(path, QStringLiteral("locked"), QStringLiteral("late 1990s"))});
        const QString renamed = m_dir.filePath(QStringLiteral("1997 - locked.jpg"));
        QCOMPARE(outcome.errors,
                 QStringList{QStringLiteral("IMG_6.jpg: EXIF dates: The file is read-only "
                                            "(renamed to 1997 - locked.jpg)")});
        // A renamed photo whose dates could not be written is not listed as handled; its new name
        // appears only in the error line.
        QVERIFY(outcome.handledPaths.isEmpty());
        QCOMPARE(FixtureFiles::read(renamed), bytes);
        QFile::setPermissions(renamed, QFile::ReadOwner | QFile::WriteOwner);
    }

    // The text holds letters outside ASCII to check that it is stored as UTF-8. The second,
    // shorter text must replace the first completely, with no remains of it at the end.
    void saveNarrative()
    {
        const QString file = m_dir.filePath(QStringLiteral("_AI_Photo_Narrative.md"));
        QVERIFY(AiRenameApplier::saveNarrative(ownStep, m_dir.path(), QStringLiteral("## Story\nÅsa ☀")));
        QCOMPARE(FixtureFiles::read(file), QStringLiteral("## Story\nÅsa ☀").toUtf8());
        QVERIFY(AiRenameApplier::saveNarrative(ownStep, m_dir.path(), QStringLiteral("second")));
        QCOMPARE(FixtureFiles::read(file), QByteArray("second"));
        // No temporary file stays behind.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"_AI_Photo_Narrative.md"});
        // A missing folder is not created; the call returns false.
        QVERIFY(!AiRenameApplier::saveNarrative(ownStep, m_dir.filePath(QStringLiteral("missing")),
                                                QStringLiteral("x")));
    }

    void narrativeIsNeverWrittenThroughItsPlace_data()
    {
        QTest::addColumn<QString>("place");
        QTest::newRow("link") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("directory") << "directory";
    }

    // Plants a link, a dangling link or a directory where the narrative belongs. The write must
    // fail with an error text, leave the planted thing as it is and create or change nothing in
    // the other folder.
    void narrativeIsNeverWrittenThroughItsPlace()
    {
        QFETCH(QString, place);
        QTemporaryDir outside;
        const QString victim = outside.filePath(QStringLiteral("victim.txt"));
        QVERIFY(FixtureFiles::write(victim, "victim"));
        const QString file = m_dir.filePath(QStringLiteral("_AI_Photo_Narrative.md"));
        // Two calls are needed: the first clears a directory, the second a link, removing the link
        // itself and not its target. Where nothing was planted both do nothing.
        QDir(file).removeRecursively();
        QFile::remove(file); // what an earlier row planted
        if (place == QLatin1String("link"))
            QVERIFY(QFile::link(victim, file));
        else if (place == QLatin1String("dangling"))
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("made.txt")), file));
        else
            QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("_AI_Photo_Narrative.md")));

        // Called instead of saveNarrative because its result carries the error text as well as the
        // success.
        const AtomicFile::Result saved =
            AiRenameApplier::writeNarrative(ownStep, m_dir.path(), QStringLiteral("## Story"));
        QVERIFY(!saved.ok);
        QVERIFY(!saved.error.isEmpty());
        QCOMPARE(FixtureFiles::read(victim), QByteArray("victim"));
        // Writing through the dangling link would have created made.txt here, so the listing must
        // still show the victim alone.
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{"victim.txt"});
        QCOMPARE(QFileInfo(file).isSymLink(), place != QLatin1String("directory"));
        // Without QDir::System a dangling link would be missing from the listing. With it the
        // planted entry appears in all three rows, and a leftover temporary file would show up
        // beside it.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                              | QDir::NoDotAndDotDot),
                 QStringList{"_AI_Photo_Narrative.md"});
    }
};

} // namespace tarvik_tests::ai_rename_applier_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::ai_rename_applier_test::AiRenameApplierTest)
#include "ai_rename_applier_test.moc"
