// The date bucket panel and the bucket list behind it: the add rules, the decade
// menu, sorting, removal, file drops on a tile, and every change stored at once.

#include "models/date_bucket.h"
#include "models/json_list.h"
#include "screens/date_bucket_list.h"
#include "screens/date_handlers.h"
#include "screens/date_panel_binding.h"
#include "screens/dialog_prompts.h"
#include "screens/home_state.h"
#include "services/platform/preferences_service.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"
#include "views/bucket_tile.h"
#include "views/date_bucket_mime.h"
#include "views/date_bucket_panel.h"
#include "views/file_paths_mime.h"

#include <QAction>
#include <QCoroTask>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace tarvik_tests::date_bucket_panel_test {

using namespace tarvik;

namespace {

QStringList labels(const QList<DateBucket> &buckets)
{
    QStringList out;
    for (const DateBucket &bucket : buckets)
        out.append(bucket.label());
    return out;
}

// Every text must be a valid bucket: the result of tryParse() is dereferenced without a check, so
// a bad text is undefined behaviour and not a test failure.
QList<DateBucket> parsed(const QStringList &texts)
{
    QList<DateBucket> out;
    for (const QString &text : texts)
        out.append(*DateBucket::tryParse(text));
    return out;
}

} // namespace

// One in-memory store serves all tests, so stored preferences carry over from one to the next.
// Tests that depend on a value write it first, mostly by building a Bound.
class DateBucketPanelTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<MemoryPreferenceStore> m_store;

    // A panel bound to a fresh list, as the home screen binds it.
    struct Bound
    {
        // The order of these members matters: the handlers are built from the state and prompts
        // above them, and the panel, declared last, is destroyed first.
        HomeState state;
        DialogPrompts prompts{nullptr, nullptr};
        DateHandlers handlers{state, prompts};
        DateBucketPanel panel;
        explicit Bound(const QStringList &stored)
        {
            // Both preferences are written before load(), which reads them. This also removes
            // whatever list or sort order an earlier test left behind.
            preferencesService().setDateBuckets(JsonList::write(parsed(stored)));
            preferencesService().setBucketSortAscending(true);
            handlers.bucketList()->load();
            DatePanelBinding::bind(handlers, &panel);
        }
        // Labels in the order of the tiles, so it follows the sort direction, unlike stored().
        QStringList shown() const
        {
            QStringList out;
            for (const BucketTile *tile : panel.tiles())
                out.append(tile->bucket().label());
            return out;
        }
        // Reads the saved preference text again instead of asking the list in memory, so a change
        // that was not written shows up. The order is the one in which buckets were added.
        QStringList stored() const
        {
            return labels(JsonList::read<DateBucket>(preferencesService().dateBuckets()));
        }
    };

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_store = std::make_shared<MemoryPreferenceStore>();
        // Waits until the service uses m_store. Later tests read m_store's entries directly to
        // prove that a change was saved.
        QCoro::waitFor(preferencesService().init(m_store));
    }

    void typedBucket_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("after"); // in the panel's (ascending) order

        QTest::newRow("month, a form the hint does not show")
            << QStringList{} << "2019-07" << "" << QStringList{"2019-07"};
        // The blanks around the text are ignored, and a day may stand next to the year that
        // contains it.
        QTest::newRow("day") << QStringList{"2019"} << " 2019-07-04 " << ""
                             << QStringList{"2019", "2019-07-04"};
        // A year typed alone has to lie between 1800 and 2100, so 1799 gets the same message as
        // text that is no date.
        QTest::newRow("year out of range") << QStringList{} << "1799"
                                           << "Use YYYY, YYYY-MM, or YYYY-MM-DD" << QStringList{};
        QTest::newRow("no date") << QStringList{"2019"} << "July"
                                 << "Use YYYY, YYYY-MM, or YYYY-MM-DD" << QStringList{"2019"};
        // Only an identical bucket is a duplicate. "2019" is refused here, while "2019-01" in the
        // next row is accepted beside "2019".
        QTest::newRow("duplicate year") << QStringList{"2019"} << "2019" << "Bucket already exists"
                                        << QStringList{"2019"};
        QTest::newRow("a month of an existing year is new")
            << QStringList{"2019"} << "2019-01" << "" << QStringList{"2019", "2019-01"};
    }

    void typedBucket()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QStringList, after);

        Bound bound(existing);
        bound.panel.field()->setText(typed);
        QTest::keyClick(bound.panel.field(), Qt::Key_Return);

        QCOMPARE(bound.panel.errorText(), error);
        // A refused text stays for the user to correct; an added one is cleared.
        QCOMPARE(bound.panel.field()->text(), error.isEmpty() ? QString() : typed);
        QCOMPARE(bound.shown(), after);
        // Only the sizes are compared: stored() keeps the order of adding, while `after` is in the
        // panel's order.
        QCOMPARE(bound.stored().size(), after.size()); // written at once
    }

    void errorStaysUntilNextAttempt()
    {
        Bound bound({});
        bound.panel.field()->setText(QStringLiteral("19"));
        QTest::keyClick(bound.panel.field(), Qt::Key_Return);
        // The refused "19" is still in the field, so these keys make it "1999". Typing must not
        // clear the error; only the next attempt does.
        QTest::keyClicks(bound.panel.field(), QStringLiteral("99"));
        QCOMPARE(bound.panel.errorText(), QStringLiteral("Use YYYY, YYYY-MM, or YYYY-MM-DD"));

        // The add button inside the field works like Enter.
        const QList<QAction *> actions = bound.panel.field()->actions();
        QVERIFY(!actions.isEmpty());
        // The add button is the last action of the field. Triggering it submits "1999", which is
        // valid, so the error goes away and the bucket appears.
        actions.last()->trigger();
        QCOMPARE(bound.panel.errorText(), QString());
        QCOMPARE(bound.shown(), QStringList{"1999"});
    }

    void decade()
    {
        // 1993 is one of the decade's years and must not be added twice. "1995-06" is a month, so
        // the year 1995 still counts as missing.
        Bound bound({"1993", "1995-06"});
        QMenu *menu = bound.panel.decadeMenu();
        // One entry for each decade from the 1950s to the 2020s, which makes 8. Entry i starts at
        // 1950 + 10 * i, so index 4 is 1990.
        QCOMPARE(menu->actions().size(), 8);
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("1950s"));
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("2020s"));
        QCOMPARE(bound.panel.decadeButton()->toolTip(), QStringLiteral("Add decade"));

        menu->actions()[4]->trigger(); // 1990s
        // The ten years less the existing 1993 give nine new buckets, appended after the two old
        // ones: 11 in all. The panel sorts them, with 1995 ahead of 1995-06.
        QCOMPARE(bound.stored(),
                 (QStringList{"1993", "1995-06", "1990", "1991", "1992", "1994", "1995", "1996",
                              "1997", "1998", "1999"}));
        QCOMPARE(bound.shown(),
                 (QStringList{"1990", "1991", "1992", "1993", "1994", "1995", "1995-06", "1996",
                              "1997", "1998", "1999"}));

        int adds = 0;
        // Connected after the first trigger, so `adds` counts only requests from the second one.
        connect(&bound.panel, &DateBucketPanel::addBucketRequested, this, [&] { ++adds; });
        menu->actions()[4]->trigger();
        QCOMPARE(adds, 0); // all ten years exist
    }

    void emptyList()
    {
        Bound bound({});
        // isVisible() is false for children of a widget that was never shown, so the checks below
        // need the panel on screen.
        bound.panel.show();
        QVERIFY(bound.panel.emptyLabel()->isVisible());
        QCOMPARE(bound.panel.emptyLabel()->text(), QStringLiteral("No buckets yet"));
        QVERIFY(bound.panel.field()->isVisible());
        QCOMPARE(bound.panel.field()->placeholderText(), QStringLiteral("YYYY, YYYY-MM, or YYYY-MM-DD"));

        // The label must go as soon as the first bucket is added, without a new load().
        bound.panel.field()->setText(QStringLiteral("2020"));
        QTest::keyClick(bound.panel.field(), Qt::Key_Return);
        QVERIFY(!bound.panel.emptyLabel()->isVisible());
    }

    void sortAndRemove()
    {
        Bound bound({"2019", "2019-05", "2018"});
        QCOMPARE(bound.shown(), (QStringList{"2018", "2019", "2019-05"}));
        QCOMPARE(bound.panel.sortButton()->toolTip(), QStringLiteral("Sorted ascending"));

        // Descending is the exact reverse of ascending, so the month 2019-05 now stands before its
        // year 2019.
        bound.panel.sortButton()->click();
        QCOMPARE(bound.shown(), (QStringList{"2019-05", "2019", "2018"}));
        QCOMPARE(bound.panel.sortButton()->toolTip(), QStringLiteral("Sorted descending"));
        QCOMPARE(bound.panel.sortButton()->arrowType(), Qt::DownArrow);
        // Read from the store itself, which proves that the click saved the direction and did not
        // only redraw the tiles.
        QCOMPARE(m_store->entries().value(QStringLiteral("bucket_sort_ascending")), QVariant(false));
        // The stored list keeps the order the buckets were added in.
        QCOMPARE(bound.stored(), (QStringList{"2019", "2019-05", "2018"}));

        // The close button of the middle tile removes that bucket, without asking.
        bound.panel.tiles()[1]->removeButton()->click();
        // In descending order the tiles are 2019-05, 2019, 2018, so index 1 was the year 2019. Its
        // month 2019-05 is a separate bucket and stays.
        QCOMPARE(bound.stored(), (QStringList{"2019-05", "2018"}));
        // Retried, as the tiles may be updated only once the event loop runs again; the stored
        // list above has to be right at once.
        QTRY_COMPARE(bound.shown(), (QStringList{"2019-05", "2018"}));
        // The text in the store and the service's own value must be the same, so the removal
        // reached both.
        QCOMPARE(m_store->entries().value(QStringLiteral("date_buckets")).toString(),
                 preferencesService().dateBuckets().value_or(QString()));
    }

    void visibilityStored()
    {
        Bound bound({});
        // Set before load() so that the first toggle starts from a known state: true becomes
        // false, and the second toggle turns it back.
        preferencesService().setBucketsVisible(true);
        bound.handlers.bucketList()->load();
        bound.handlers.toggleBucketsVisible();
        QVERIFY(!bound.handlers.bucketList()->visible());
        QCOMPARE(m_store->entries().value(QStringLiteral("buckets_visible")), QVariant(false));
        bound.handlers.toggleBucketsVisible();
        QCOMPARE(m_store->entries().value(QStringLiteral("buckets_visible")), QVariant(true));
    }

    void unreadableStoredListIsEmpty()
    {
        // The year is text instead of a number, so the list loads as empty. The next addBucket()
        // then replaces the unreadable text with a list holding just the new bucket.
        preferencesService().setDateBuckets(QStringLiteral("[{\"year\":\"x\"}]"));
        // Used without a panel or handlers, which shows that the list itself does the saving.
        DateBucketList list;
        list.load();
        QVERIFY(list.buckets().isEmpty());
        list.addBucket(DateBucket(2001));
        QCOMPARE(preferencesService().dateBuckets(), QStringLiteral("[{\"year\":2001}]"));
    }

    void filesDroppedOnTile()
    {
        Bound bound({"2019-07"});
        BucketTile *tile = bound.panel.tiles().first();
        QList<std::pair<DateBucket, QStringList>> dropped;
        connect(&bound.panel, &DateBucketPanel::filesDropped, this,
                [&](const DateBucket &bucket, const QStringList &paths) {
                    dropped.append({bucket, paths});
                });

        const QStringList paths{"/photos/a.jpg", "/photos/b.jpg"};
        // The events below only point to this data and do not own it, so it has to live until the
        // drop has been handled.
        std::unique_ptr<QMimeData> files(FilePathsMime::encode(paths));
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, files.get(), Qt::LeftButton,
                              Qt::NoModifier);
        // sendEvent() delivers at once, so the tile's answer can be checked on the next line
        // without running an event loop.
        QCoreApplication::sendEvent(tile, &enter);
        QVERIFY(enter.isAccepted());
        QVERIFY(tile->isDropHover());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tile, &drop);
        // The drop ends the drag, so the tile must clear its highlight itself; no leave event is
        // sent here.
        QVERIFY(!tile->isDropHover());
        QCOMPARE(dropped.size(), 1);
        // The panel passes on the bucket of the tile that was hit along with the paths, whose
        // order is kept.
        QCOMPARE(dropped[0].first, DateBucket(2019, 7));
        QCOMPARE(dropped[0].second, paths);

        // Another tile's bucket is no file drag: refused, no highlight.
        std::unique_ptr<QMimeData> bucket(DateBucketMime::encode(DateBucket(2001)));
        QDragEnterEvent other(QPoint(5, 5), Qt::CopyAction, bucket.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(tile, &other);
        QVERIFY(!other.isAccepted());
        QVERIFY(!tile->isDropHover());
    }

    void bucketPayload_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("reads");
        // The payload comes from encode(), so this row checks that a bucket survives the way into
        // the drag data and back.
        QTest::newRow("day") << DateBucketMime::encode(DateBucket(2019, 7, 4))->data(DateBucketMime::type())
                             << true;
        // A bare 2019, like [2019] in the next row, is not an object with a year, so decode()
        // returns nothing.
        QTest::newRow("not JSON") << QByteArray("2019") << false;
        QTest::newRow("array") << QByteArray("[2019]") << false;
        // A number written as text is not converted; the year has to be a JSON number.
        QTest::newRow("year as text") << QByteArray("{\"year\":\"2019\"}") << false;
    }

    void bucketPayload()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, reads);
        QMimeData mime;
        // The bytes are stored under the bucket's own type, so decode() finds them and the result
        // depends only on their content.
        mime.setData(DateBucketMime::type(), payload);
        const std::optional<DateBucket> bucket = DateBucketMime::decode(&mime);
        QCOMPARE(bucket.has_value(), reads);
        if (reads)
            QCOMPARE(*bucket, DateBucket(2019, 7, 4));
    }
};

} // namespace tarvik_tests::date_bucket_panel_test

TARVIK_TEST_MAIN(tarvik_tests::date_bucket_panel_test::DateBucketPanelTest)
#include "date_bucket_panel_test.moc"
