/*
 * Starts the program once in a German environment and checks the words it shows, then checks the
 * translation sources themselves. The environment is set before the application object exists, and
 * initTestCase() then prepares a folder, names it in the stored preferences and runs the real
 * start-up on one main window. Later tests share that window and read its menus, buttons and
 * labels, or call the text helpers directly and compare the results with fixed German strings. The
 * catalogue check needs no window: it streams through each .ts file and collects a fault for each
 * message that is unfinished, empty or has other placeholders than its source.
 */
#include "app/start_up.h"
#include "app/tarvik_app.h"
#include "screens/date_assignment_flow.h"
#include "screens/reason_text.h"
#include "screens/step_name_text.h"
#include "services/operations/track_matcher.h"
#include "services/platform/platform_plugins.h"
#include "support/host_fixture.h"
#include "support/memory_preference_store.h"
#include "support/test_main.h"
#include "views/date_assignment_confirm_dialog.h"
#include "views/file_row_menu.h"
#include "views/file_size_text.h"
#include "views/file_type_text.h"
#include "views/help_dialog.h"
#include "views/home_toolbar.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QXmlStreamReader>

namespace tarvik_tests::translations_test {

using namespace tarvik;

// The window under a German locale: the program starts as the host starts it and
// shows its menus, controls, dialogs and counts in German.
class TranslationsTest : public QObject
{
    Q_OBJECT
public:
    // Runs before the application object is made.
    static void initMain()
    {
        // The locale as a German desktop session sets it, before Qt reads it.
        qputenv("LC_ALL", "de_DE.UTF-8");
        // LC_ALL overrides LANG for each locale category; LANG is set as well so that code reading
        // it directly finds German too.
        qputenv("LANG", "de_DE.UTF-8");
        // A colon-separated list in order of preference. A value inherited from the shell could
        // otherwise put another language first.
        qputenv("LANGUAGE", "de_DE:de");
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Has to come before startUp(), so that standard paths asked for during the start lead to
        // the test locations and not to the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_folder.isValid());
        // Opening for writing creates the empty files. statusCountsInGerman() expects exactly two
        // entries, so its text depends on this list.
        for (const char *name : {"a.txt", "b.txt"}) {
            QFile file(m_folder.filePath(QString::fromLatin1(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Registered before startUp(), which then finds last_folder and opens the temporary
        // folder.
        PlatformPlugins::instance().registerPreferenceStore(std::make_shared<MemoryPreferenceStore>(
            QVariantMap{{QStringLiteral("last_folder"), m_folder.path()}}));
        // waitFor() runs an event loop until the coroutine has finished. If it yields false,
        // initTestCase() fails and QTest runs none of the tests, which would only see a half-built
        // window.
        QVERIFY(QCoro::waitFor(startUp(&m_window)));
    }

    void menusAndControlsAreGerman()
    {
        auto *menuBar = m_window.findChild<QMenuBar *>();
        QVERIFY(menuBar);
        QStringList titles;
        // The & marks the mnemonic letter and is not part of the visible word, so choosing another
        // letter does not break the test.
        for (QAction *action : menuBar->actions())
            titles << action->text().remove(QLatin1Char('&'));
        QCOMPARE(titles, (QStringList{QStringLiteral("Tarvik"), QStringLiteral("Bearbeiten"),
                                      QStringLiteral("Hilfe")}));
        // The About entry may stand anywhere in the first menu, but its text is compared with any
        // & left in.
        const QList<QAction *> items = menuBar->actions().first()->menu()->actions();
        QVERIFY(std::any_of(items.begin(), items.end(), [](QAction *item) {
            return item->text() == QStringLiteral("Über Tarvik");
        }));

        // Accessible names are compared because a tool button may show only an icon. The list
        // doubles as the failure message.
        QStringList buttons;
        for (QToolButton *button : m_window.findChildren<QToolButton *>())
            buttons << button->accessibleName();
        QVERIFY2(buttons.contains(QStringLiteral("Ordner öffnen")),
                 qPrintable(buttons.join(QStringLiteral(", "))));
        // Either wording passes, so the result does not depend on whether the date buckets are
        // showing after the start.
        QVERIFY(buttons.contains(QStringLiteral("Datumsfächer einblenden"))
                || buttons.contains(QStringLiteral("Datumsfächer ausblenden")));
    }

    // The row menu's entries are named in a table apart from the class that shows them.
    void rowMenuIsGerman()
    {
        QWidget view;
        const FileItem notes(QStringLiteral("/tmp/notes.txt"), QStringLiteral("notes.txt"), 1,
                             QDateTime(), QDateTime(), false);
        // Declared after view and so destroyed before it. The other way round, a view that is the
        // menu's parent would delete it while the pointer still owned it.
        std::unique_ptr<QMenu> menu(FileRowMenu::buildMenu(notes, &view));
        QStringList shown;
        // A separator would appear here as an empty string, so the comparison fixes the entries,
        // their order and the lack of separators.
        for (const QAction *action : menu->actions())
            shown << action->text();
        QCOMPARE(shown, (QStringList{"Kopieren", "Umbenennen", "Wortanfänge groß",
                                     "Aufnahmezeit verschieben …", "In den Papierkorb verschieben"}));
    }

    // The folder of two files that the window reopened, counted in the toolbar.
    void statusCountsInGerman()
    {
        // Retries while events are processed, up to QTest's default of five seconds, since the
        // listing may arrive after startUp() has returned.
        QTRY_VERIFY(hasLabel(QStringLiteral("2 Einträge")));
    }

    void pluralForms_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        // The texts are made while the rows are built. QTest does that after initTestCase(), so
        // the program is already running in German.
        QTest::newRow("one item") << HomeToolbar::statusText(1, 1) << "1 Eintrag";
        QTest::newRow("items, some selected")
            << HomeToolbar::statusText(7, 3) << "7 Einträge  (3 ausgewählt)";
        QTest::newRow("one file") << DateAssignmentConfirmDialog::fileCount(1) << "1 Datei";
        QTest::newRow("files") << DateAssignmentConfirmDialog::fileCount(12) << "12 Dateien";
        // German uses the plural for zero; only 1 takes the singular.
        QTest::newRow("no files") << DateAssignmentConfirmDialog::fileCount(0) << "0 Dateien";
        QTest::newRow("failures")
            << DateAssignmentFlow::failureText(3, QStringLiteral("x")) << "3 Fehler: x";
    }

    void pluralForms()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(shown, expected);
    }

    // The history keeps its step names in English (tarvik-cli reads the same history);
    // the Edit menu says them in German, and leaves a name it does not know as it is.
    void stepNamesAreGerman_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("files") << "Apply Date to 12 files" << "Datum auf 12 Dateien anwenden";
        QTest::newRow("one file") << "Apply Location to 1 file" << "Ort auf 1 Datei anwenden";
        // The count moves from the end to the front, so the step has to be taken apart and not
        // translated word by word.
        QTest::newRow("track") << "Place from Track 3 files" << "3 Dateien aus Track verorten";
        // U+201C opens a quotation in English but closes one in German, so replacing the marks one
        // after the other could convert the same mark twice.
        QTest::newRow("trash")
            << "Move \u201Ca.jpg\u201D to the Trash"
            << "\u201Ea.jpg\u201C in den Papierkorb verschieben";
        QTest::newRow("rename") << "Rename \u201Ca.jpg\u201D to \u201Cb.jpg\u201D"
                                << "\u201Ea.jpg\u201C in \u201Eb.jpg\u201C umbenennen";
        // The file name itself starts with "to", which must not be taken for the "to" of the step.
        QTest::newRow("date copy")
            << "Copy Dates to \u201Cto the sea.jpg\u201D"
            << "Daten auf \u201Eto the sea.jpg\u201C kopieren";
        QTest::newRow("command line") << "tarvik-cli shift --by 1:00 a.jpg"
                                      << "tarvik-cli shift --by 1:00 a.jpg";
        // Shaped like a known step with a count, but the action is unknown, so the whole text
        // stays as stored.
        QTest::newRow("unknown action") << "Sort 4 files" << "Sort 4 files";
    }

    void stepNamesAreGerman()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(StepNameText::shown(stored), shown);
    }

    // Kinds and spans that the items and services name in English for tarvik-cli.
    void sharedWordsAreGerman_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("image") << FileTypeText::shown(QStringLiteral("JPEG Image")) << "JPEG-Bild";
        QTest::newRow("other file") << FileTypeText::shown(QStringLiteral("TXT File"))
                                    << "TXT-Datei";
        QTest::newRow("folder") << FileTypeText::shown(QStringLiteral("Folder")) << "Ordner";
        // 90829 / 1024 = 88.70, shown with one decimal and the German comma; dividing by 1000
        // would give 90,8.
        QTest::newRow("size") << FileSizeText::shown(FileItem(QStringLiteral("/x/a.jpg"),
                                                              QStringLiteral("a.jpg"), 90829,
                                                              {}, {}, false))
                              << "88,7 KB";
        QTest::newRow("bytes") << FileSizeText::shown(FileItem(QStringLiteral("/x/b.jpg"),
                                                               QStringLiteral("b.jpg"), 512, {},
                                                               {}, false))
                               << "512 B";
        QTest::newRow("skip reason") << ReasonText::shown(QStringLiteral("no EXIF date"))
                                     << "kein EXIF-Datum";
        QTest::newRow("not a track")
            << ReasonText::shown(QStringLiteral(
                   "notgpx.gpx: is no track log (GPX, KML, NMEA or location-history JSON)"))
            << "notgpx.gpx: ist keine Track-Datei (GPX, KML, NMEA oder JSON eines "
               "Standortverlaufs)";
        // The file name and line number are carried over into the German sentence, while the XML
        // parser's own message after the colon stays as it came.
        QTest::newRow("broken XML")
            << ReasonText::shown(QStringLiteral("walk.gpx: not valid XML at line 55: Opening "
                                                "and ending tag mismatch."))
            << "walk.gpx: kein gültiges XML in Zeile 55: Opening and ending tag mismatch.";
        QTest::newRow("unknown reason") << ReasonText::shown(QStringLiteral("a.jpg: disk full"))
                                        << "a.jpg: disk full";
        // The same function gives English units in the track matcher's test, where no German
        // start-up has taken place.
        QTest::newRow("hours") << TrackMatcher::durationText(90 * 60 * 1000) << "1 Std. 30 Min.";
        QTest::newRow("days") << TrackMatcher::durationText(72 * 3600 * 1000LL) << "3 Tage";
    }

    void sharedWordsAreGerman()
    {
        QFETCH(QString, shown);
        QFETCH(QString, expected);
        QCOMPARE(shown, expected);
    }

    void dialogsAreGerman()
    {
        QCOMPARE(HelpDialog::sections().first().title, QStringLiteral("Erste Schritte"));
        // The dialog is built but not shown, so its title has to be set by the constructor.
        DateAssignmentConfirmDialog dialog({}, &m_window);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Datum anwenden"));
    }

    // Qt's own texts (standard buttons, the file dialog) come from Qt's catalogue.
    void qtsOwnTextsAreGerman()
    {
        const QString catalogue =
            QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm");
        // These translations are a separate package, so their absence skips the test and does not
        // fail it.
        if (!QFile::exists(catalogue))
            QSKIP("Qt's translations (qt6-translations-l10n) are not installed");
        QDialogButtonBox buttons(QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    }

    // Every text lupdate gathered has its translation, with the same placeholders, so
    // no German window shows an English line or loses a number.
    void catalogueIsComplete_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("German") << QStringLiteral("tarvik_de.ts");
        // English needs a catalogue for its singular and plural forms, and it is held to the same
        // rules as the German one.
        QTest::newRow("English plurals") << QStringLiteral("tarvik_en.ts");
    }

    void catalogueIsComplete()
    {
        QFETCH(QString, file);
        QFile catalogue(QStringLiteral(TARVIK_TEST_DATA "/../../translations/") + file);
        QVERIFY2(catalogue.open(QIODevice::ReadOnly), qPrintable(catalogue.fileName()));
        QStringList faults;
        int messages = 0;
        QXmlStreamReader xml(&catalogue);
        QString context;
        // These carry what has been read of the current message from one element to the next until
        // its end tag.
        bool numerus = false;
        QString source;
        QString state;
        QStringList forms;
        while (!xml.atEnd()) {
            xml.readNext();
            // A view into the reader's buffer, good only until the next read. Each branch that
            // reads on is the last to use it.
            const QStringView name = xml.name();
            if (xml.isStartElement() && name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.isStartElement() && name == QLatin1String("message")) {
                numerus = xml.attributes().value(QLatin1String("numerus")) == QLatin1String("yes");
                forms.clear();
            } else if (xml.isStartElement() && name == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.isStartElement() && name == QLatin1String("translation")) {
                // The attribute is taken first, because readElementText() moves the reader on to
                // the end tag, where it is gone.
                state = xml.attributes().value(QLatin1String("type")).toString();
                // A numerus message keeps its texts in numerusform children. readElementText()
                // raises an error on child elements by default, so those are left to the next
                // branch.
                if (!numerus)
                    forms << xml.readElementText();
            } else if (xml.isStartElement() && name == QLatin1String("numerusform")) {
                forms << xml.readElementText();
            } else if (xml.isEndElement() && name == QLatin1String("message")) {
                // Only at the end tag are source, state and all plural forms known.
                ++messages;
                if (const QString fault = messageFault(source, state, forms); !fault.isEmpty())
                    faults << QStringLiteral("%1 \"%2\": %3").arg(context, source, fault);
            }
        }
        // The loop also ends at a parse error, so without this check a file broken halfway would
        // pass on the messages before the break.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // With no messages there are no faults either, so an empty catalogue would otherwise pass.
        QVERIFY(messages > 0);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

private:
    static QString messageFault(const QString &source, const QString &state,
                                const QStringList &forms)
    {
        if (!state.isEmpty())
            return state; // unfinished, vanished or obsolete
        // The first test catches a plural message without any forms, the second a single empty
        // form among filled ones; a null QString equals an empty one.
        if (forms.isEmpty() || forms.contains(QString()))
            return QStringLiteral("no translation");
        // Each plural form is held to the source on its own: for "%n file(s)", a singular that
        // spells out the number and drops %n is a fault.
        for (const QString &form : forms) {
            if (placeholders(form) != placeholders(source))
                return QStringLiteral("placeholders differ in \"%1\"").arg(form);
        }
        return {};
    }

    static QStringList placeholders(const QString &text)
    {
        static const QRegularExpression marker(QStringLiteral("%(\\d|n)"));
        QStringList found;
        for (const QRegularExpressionMatch &match : marker.globalMatch(text))
            found << match.captured();
        // Sorted and without duplicates, so "%2 in %1" agrees with "%1 has %2": a translation may
        // reorder or repeat placeholders, but not add or lose one.
        found.sort();
        found.removeDuplicates();
        return found;
    }

    bool hasLabel(const QString &text) const
    {
        // The search covers all levels below the window and includes hidden labels. The list is
        // kept in a variable so that begin() and end() belong to the same one.
        const QList<QLabel *> labels = m_window.findChildren<QLabel *>();
        return std::any_of(labels.begin(), labels.end(),
                           [&](QLabel *label) { return label->text() == text; });
    }

    // Members are destroyed in reverse order, so the host fixture and the folder outlive the
    // window that uses them.
    HostFixture m_host; // the home screen lists folders through the host channel
    QTemporaryDir m_folder;
    // A widget needs a QApplication, so the test object may only be constructed once the
    // application exists.
    QMainWindow m_window;
};

} // namespace tarvik_tests::translations_test

TARVIK_TEST_MAIN(tarvik_tests::translations_test::TranslationsTest)

#include "translations_test.moc"
