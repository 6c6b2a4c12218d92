/*
 * Puts sample data into the toolbar, panels, notification bar and rename dialog, then asks Qt's
 * accessibility layer what a screen reader would hear for their widgets. The walk over a widget
 * tree collects faults as text instead of asserting, so a failing test can print the whole list at
 * once. Controls and labels are judged differently: a control needs a usable name, a label must be
 * heard with its own text. No state is shared, since each test builds its own widgets on the
 * stack.
 */
#include "image_test_files.h"
#include "models/file_details.h"
#include "support/test_main.h"
#include "views/date_bucket_panel.h"
#include "views/file_detail_panel.h"
#include "views/home_toolbar.h"
#include "views/notification_bar.h"
#include "views/rename_file_dialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace tarvik_tests::accessibility_test {

using namespace tarvik;

// What a screen reader meets: every control has a name, and every label that
// shows a value is heard with that value, not with a fixed word in its place.
class AccessibilityTest : public QObject
{
    Q_OBJECT

    static QString heard(QWidget *widget)
    {
        // Qt owns the interface and keeps it in a cache, so it is not deleted here. A null one
        // gives an empty name, which then counts as a fault for a button or a line edit.
        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(widget);
        return a11y ? a11y->text(QAccessible::Name) : QString();
    }

    // Every fault in `root`, one line each.
    static QStringList faults(QWidget *root)
    {
        QStringList found;
        for (QWidget *widget : root->findChildren<QWidget *>()) {
            // Asks about visibility relative to `root`, so parts the widget hides itself are
            // skipped.
            if (!widget->isVisibleTo(root))
                continue;
            const QString name = heard(widget);
            // Extra words around the value are allowed: a label "12 items" heard as "Status: 12
            // items" passes, heard as "Status" it is a fault.
            if (auto *label = qobject_cast<QLabel *>(widget)) {
                if (!label->text().isEmpty() && !name.contains(label->text()))
                    found << QStringLiteral("label \"%1\" is heard as \"%2\"")
                                 .arg(label->text(), name);
            } else if ((qobject_cast<QAbstractButton *>(widget)
                        || qobject_cast<QLineEdit *>(widget))
                       && name.trimmed().size() < 2) {
                // A name of one character is refused as well, so a button heard only as "×" lands
                // here.
                found << QStringLiteral("%1 \"%2\" has no name")
                             .arg(QString::fromLatin1(widget->metaObject()->className()), name);
            }
        }
        return found;
    }

private Q_SLOTS:
    void statusIsHeard()
    {
        HomeToolbar toolbar;
        HomeToolbar::State state;
        state.folderShown = true;
        state.status = HomeToolbar::statusText(12, 3);
        state.crumbs = {{QStringLiteral("photos"), QStringLiteral("/photos")}};
        toolbar.setState(state);
        toolbar.show();
        QCOMPARE(heard(toolbar.statusLabel()), QString("12 items  (3 selected)"));
        QVERIFY2(faults(&toolbar).isEmpty(), qPrintable(faults(&toolbar).join("; ")));
    }

    void detailPanelValuesAreHeard()
    {
        // A name date that differs from the created date shows the warning too.
        FileDetails details(ImageTestFiles::fileNamed(QStringLiteral("2019-07 - Trip.jpg")));
        details.exifDate = QDateTime(QDate(2010, 5, 1), QTime(10, 0));
        // The walk passes over empty labels, so the values set here give it text to check.
        details.location = GpsLocation(-33.85, 151.21, 12.5);
        details.metadata = ImageMetadata{QStringLiteral("Harbour"), QStringLiteral("At dusk"),
                                         QStringLiteral("Ferries")};
        FileDetailPanel panel;
        // The handlers do nothing because no control is operated here; only the names are read.
        panel.setOnDateAssignment(
            [](const DateBucket &, const QStringList &, const QDateTime &) {});
        panel.setOnBulkApplyExif([] {});
        panel.setSelectedCount(2);
        panel.setDetails(details);
        panel.show();
        QVERIFY2(faults(&panel).isEmpty(), qPrintable(faults(&panel).join("; ")));
    }

    void dialogsAndPanelsNameTheirControls()
    {
        DateBucketPanel buckets;
        buckets.setBuckets({DateBucket(2019), DateBucket(2019, 7)});
        buckets.show();
        QVERIFY2(faults(&buckets).isEmpty(), qPrintable(faults(&buckets).join("; ")));

        NotificationBar bar;
        bar.showMessage(QStringLiteral("Rename failed: taken"), 0, true,
                        QStringLiteral("Open Folder"), [] {});
        bar.show();
        QVERIFY2(faults(&bar).isEmpty(), qPrintable(faults(&bar).join("; ")));

        RenameFileDialog dialog(QStringLiteral("IMG_0001"), QStringLiteral(".jpg"));
        dialog.show();
        QVERIFY2(faults(&dialog).isEmpty(), qPrintable(faults(&dialog).join("; ")));
    }

    // The bar's action button is in the tree while hidden too: named by its label when
    // it has one, by what it is when it has none.
    void notificationActionIsNamedByItsText()
    {
        NotificationBar bar;
        // Kept to compare with at the end: a message without an action must bring this name back,
        // not leave "Open Folder" from the message before.
        const QString unlabelled = heard(bar.actionButton());
        QVERIFY2(unlabelled.size() >= 2, qPrintable(unlabelled));
        bar.showMessage(QStringLiteral("Rename failed: taken"), 0, true,
                        QStringLiteral("Open Folder"), [] {});
        QCOMPARE(heard(bar.actionButton()), QStringLiteral("Open Folder"));
        bar.showMessage(QStringLiteral("Renamed"));
        QCOMPARE(heard(bar.actionButton()), unlabelled);
    }
};

} // namespace tarvik_tests::accessibility_test

TARVIK_TEST_MAIN(tarvik_tests::accessibility_test::AccessibilityTest)
#include "accessibility_test.moc"
