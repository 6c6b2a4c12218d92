// The AI review dialog on real widgets: counts, the Apply button, edits, the
// narrative, the date and confidence columns and remembering the people.

#include "ai_dialogs_fixture.h"
#include "screens/ai_rename_review_state.h"
#include "screens/ai_rename_window_dialogs.h"
#include "support/test_main.h"
#include "views/ai_rename_review_dialog.h"
#include "views/confidence_badge.h"
#include "views/picture_box.h"
#include "views/review_row.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

namespace tarvik_tests::ai_rename_review_dialog_test {

using namespace tarvik;

using namespace AiDialogsFixture;

namespace {

// Builds suggestion number n for a file IMG_n.JPG. The upper-case extension is deliberate input:
// the rows and the applied result are expected to carry ".jpg". The proposed name has no
// extension, as the dialog keeps the two apart.
AiRenameSuggestion made(int n, std::optional<QString> estimate = QStringLiteral("late 1990s"),
                        const QString &confidence = QStringLiteral("high"))
{
    AiRenameSuggestion s;
    s.originalName = QStringLiteral("IMG_%1.JPG").arg(n);
    s.originalPath = QStringLiteral("/photos/") + s.originalName;
    s.filename = QStringLiteral("picture-%1").arg(n);
    s.dateEstimate = std::move(estimate);
    s.people = {QStringLiteral("Jorvi")};
    s.confidence = confidence;
    return s;
}

// A finished run with suggestions 1 to count. The defaults fill the narrative and people rows;
// passing false and 0 leaves both without content.
AiRenameProgressResult run(int count, bool narrative = true, int people = 2)
{
    AiRenameProgressResult r;
    for (int i = 1; i <= count; ++i)
        r.suggestions << made(i);
    if (narrative)
        r.narrativeSummary = QStringLiteral("# Summer\nA long day.");
    // Four decimals on purpose: the title is expected to round this to $0.123.
    r.totalCost = 0.1234;
    const QStringList names{"Jorvi", "Lissel"};
    // `people` may be 0, 1 or 2, as there are just two names to index.
    for (int i = 0; i < people; ++i)
        r.discoveredPeople << PersonProfile{names[i], "tall", {}, std::nullopt, QDateTime()};
    return r;
}

} // namespace

// Some tests open the review dialog directly through open(); those that need the result handed to
// a caller go through AiRenameWindowDialogs::review() and act from its dialogOpened signal.
class AiRenameReviewDialogTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<Settings> m_settings;
    // Stays null in the tests that let AiRenameWindowDialogs make the dialog; deleting null in
    // cleanup() then does nothing.
    QPointer<AiRenameReviewDialog> m_dialog;

    // The 2 is the scale setting, which is why the thumbnail test expects 56 pixels for a side of
    // 28.
    void open(const AiRenameProgressResult &result)
    {
        m_dialog = new AiRenameReviewDialog(
            new AiRenameReviewState(result, *m_settings->preferences), 2);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    }

    QPushButton *button(const QString &name) const { return named<QPushButton>(m_dialog, name); }
    // `i` counts from 0, so row(0) shows "picture-1"; it must be below the number of suggestions.
    ReviewRow *row(int i) const { return m_dialog->rows().at(i); }

private Q_SLOTS:
    // New settings for each data row, so people remembered by one case cannot reach the next.
    void init() { m_settings = std::make_unique<Settings>(); }
    void cleanup() { delete m_dialog.data(); }

    void titleRowCountsAndCosts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("title");
        QTest::newRow("twelve") << 12 << "12 suggestions  |  Cost: $0.123";
        // The title keeps the plural even for 1, unlike the apply button, which reads "Apply 1
        // Rename".
        QTest::newRow("one, still plural") << 1 << "1 suggestions  |  Cost: $0.123";
    }

    void titleRowCountsAndCosts()
    {
        QFETCH(int, count);
        QFETCH(QString, title);
        open(run(count));
        QVERIFY2(hasLabel(m_dialog, title), qPrintable(title));
        // arg() fills both places of %1, giving "12 of 12": every suggestion starts out selected.
        QVERIFY(hasLabel(m_dialog, QString("%1 of %1 selected for rename").arg(count)));
        QCOMPARE(m_dialog->rows().size(), count);
        QCOMPARE(row(0)->nameField()->text(), QStringLiteral("picture-1"));
        QVERIFY(hasLabel(row(0), ".jpg")); // the extension, lower case, fixed after the field
    }

    // The count in the label, the text of the button and whether it can be pressed all follow the
    // ticks, by single row as well as through the two buttons for all rows.
    void deselectAllThenTickOne()
    {
        open(run(12));
        QVERIFY(button("Apply 12 Renames")->isEnabled());
        click(button("Deselect All"));
        QVERIFY(hasLabel(m_dialog, "0 of 12 selected for rename"));
        // With nothing selected the button stays in place but is disabled.
        QVERIFY(!button("Apply 0 Renames")->isEnabled());
        click(row(3)->check());
        QVERIFY(hasLabel(m_dialog, "1 of 12 selected for rename"));
        QVERIFY(button("Apply 1 Rename")->isEnabled());
        click(button("Select All"));
        QVERIFY(button("Apply 12 Renames"));
        QVERIFY(row(0)->check()->isChecked());
    }

    void editedNamesAreWhatTheResultCarries()
    {
        m_settings = std::make_unique<Settings>();
        QWidget window;
        AiRenameWindowDialogs dialogs(&window, *m_settings->preferences, *m_settings->keys);
        // Plays the user. It is connected before review() is called, because waitFor() below does
        // not return until the dialog has been answered.
        connect(&dialogs, &AiRenameWindowDialogs::dialogOpened, this, [](QDialog *dialog) {
            auto *review = static_cast<AiRenameReviewDialog *>(dialog);
            QLineEdit *field = review->rows().at(1)->nameField();
            // Selecting first makes the typed text replace "picture-2"; otherwise it would be
            // added to it.
            field->selectAll();
            QTest::keyClicks(field, "2001-05 - Jorvi graduates");
            QVERIFY(hasLabel(review, "3 of 3 selected for rename")); // edits count nothing
            // Rows start ticked, so this click takes the third one out and leaves two to apply.
            click(review->rows().at(2)->check());
            click(named<QPushButton>(review, "Apply 2 Renames"));
        });
        const std::optional<AiRenameApplyResult> result = QCoro::waitFor(dialogs.review(run(3)));
        QVERIFY(result);
        // Only ticked rows are carried over, in their order: the untouched first name, then the
        // edited second one.
        QCOMPARE(result->acceptedItems.size(), 2);
        QCOMPARE(result->acceptedItems[0].nameController, QStringLiteral("picture-1"));
        QCOMPARE(result->acceptedItems[1].nameController,
                 QStringLiteral("2001-05 - Jorvi graduates"));
        QCOMPARE(result->acceptedItems[1].extension, QStringLiteral(".jpg"));
        QCOMPARE(result->narrativeSummary, QStringLiteral("# Summer\nA long day."));
    }

    void narrativeAndPeopleRowsShowOnlyWithContent_data()
    {
        QTest::addColumn<bool>("narrative");
        QTest::addColumn<int>("people");
        QTest::newRow("both") << true << 2;
        QTest::newRow("neither") << false << 0;
    }

    void narrativeAndPeopleRowsShowOnlyWithContent()
    {
        QFETCH(bool, narrative);
        QFETCH(int, people);
        open(run(2, narrative, people));
        // Without content the button is not there at all, rather than disabled.
        QCOMPARE(button("View Narrative") != nullptr, narrative);
        QCOMPARE(hasLabel(m_dialog, "2 people identified: Jorvi, Lissel"), people > 0);
        QCheckBox *remember = named<QCheckBox>(m_dialog, "Remember");
        QCOMPARE(remember != nullptr, people > 0);
        if (remember)
            QVERIFY(remember->isChecked());
        if (narrative) {
            // Filled by the signal during the click. As it is read right after the click, opening
            // the narrative must not block until that window is closed.
            QDialog *shown = nullptr;
            connect(m_dialog, &AiRenameReviewDialog::narrativeOpened, this,
                    [&](QDialog *d) { shown = d; });
            click(button("View Narrative"));
            QVERIFY(shown);
            QCOMPARE(shown->windowTitle(), QStringLiteral("Photo Narrative"));
            QCOMPARE(named<QPlainTextEdit>(shown, "Narrative")->toPlainText(),
                     QStringLiteral("# Summer\nA long day.")); // as written, not rendered
            click(named<QPushButton>(shown, "Close"));
        }
    }

    // Profiles are written only when the dialog is applied and the switch is on; the other two
    // rows each take away one of these conditions.
    void peopleAreRememberedOnlyOnApplyWithTheSwitchOn_data()
    {
        QTest::addColumn<bool>("switchOff");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("stored");
        QTest::newRow("apply") << false << "Apply 2 Renames" << true;
        QTest::newRow("switch off") << true << "Apply 2 Renames" << false;
        QTest::newRow("cancel") << false << "Cancel" << false;
    }

    void peopleAreRememberedOnlyOnApplyWithTheSwitchOn()
    {
        QFETCH(bool, switchOff);
        QFETCH(QString, pressed);
        QFETCH(bool, stored);

        // The stored name is lower case and the run finds "Jorvi", so the apply case also shows
        // that names are matched without regard to case.
        const QString before = R"([{"name":"jorvi","description":"short"}])";
        m_settings = std::make_unique<Settings>(QVariantMap{{"person_profiles", before}});
        QWidget window;
        AiRenameWindowDialogs dialogs(&window, *m_settings->preferences, *m_settings->keys);
        connect(&dialogs, &AiRenameWindowDialogs::dialogOpened, this, [&](QDialog *dialog) {
            if (switchOff)
                click(named<QCheckBox>(dialog, "Remember"));
            click(named<QPushButton>(dialog, pressed));
        });
        const std::optional<AiRenameApplyResult> result = QCoro::waitFor(dialogs.review(run(2)));
        // Cancel gives the caller an empty optional, not a result without items.
        QCOMPARE(result.has_value(), pressed != "Cancel");
        const QString after = m_settings->store->entries().value("person_profiles").toString();
        if (!stored) {
            // The stored text must be the same character for character, so even rewriting it in
            // another form would fail.
            QCOMPARE(after, before);
            return;
        }
        // The new profile takes the place of the old "jorvi" entry at the front. The expected text
        // stops after the description, leaving the remaining fields open.
        QVERIFY(after.startsWith(R"([{"name":"Jorvi","description":"tall")"));
        QVERIFY(after.contains(R"({"name":"Lissel")"));
        // The old description is gone, so the entry was replaced and not added beside it.
        QVERIFY(!after.contains("short"));
    }

    // The date column shows what can be read from the estimate: "late 1990s" becomes 1997, "
    // 2019-07 " loses its spaces, and a text without a date shows "--", just as a missing estimate
    // does. A confidence other than the known words keeps its own text and takes the colour of
    // "medium".
    void dateAndConfidenceColumns_data()
    {
        QTest::addColumn<QString>("estimate"); // "" for none
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("confidence");
        QTest::addColumn<QColor>("colour");

        QTest::newRow("late 1990s, high") << "late 1990s" << "1997" << "high" << QColor(0x2e7d32);
        QTest::newRow("month, low") << " 2019-07 " << "2019-07" << "low" << QColor(0xef6c00);
        QTest::newRow("no estimate, medium") << "" << "--" << "medium" << QColor(0x1565c0);
        QTest::newRow("no date in it, other text") << "summer" << "--" << "certain"
                                                   << QColor(0x1565c0);
    }

    void dateAndConfidenceColumns()
    {
        QFETCH(QString, estimate);
        QFETCH(QString, date);
        QFETCH(QString, confidence);
        QFETCH(QColor, colour);

        AiRenameProgressResult r;
        // An empty column stands for a suggestion without any estimate, which is a different case
        // from an estimate that cannot be read.
        r.suggestions << made(1, estimate.isEmpty() ? std::nullopt : std::optional(estimate),
                              confidence);
        open(r);
        QVERIFY2(hasLabel(row(0), date), qPrintable(date));
        QVERIFY(named<ConfidenceBadge>(row(0), "Confidence: " + confidence));
        QVERIFY(hasLabel(row(0), confidence));
        QCOMPARE(ConfidenceBadge::color(confidence), colour);
    }

    void thumbnailsComeFromTheSourceOrShowThePlaceholder()
    {
        open(run(2));
        QSize asked;
        // The lambda answers for the first row's file alone, so the two rows show the two
        // outcomes. `side` is in pixels with the scale already applied.
        m_dialog->setThumbnailSource([&](const QString &path, int side) {
            asked = QSize(side, side);
            return path.endsWith("IMG_1.JPG") ? QImage(8, 8, QImage::Format_RGB32) : QImage();
        });
        // Checked with no wait in between: the rows must have asked the source by the time
        // setThumbnailSource() returns.
        QCOMPARE(asked, QSize(56, 56)); // 28 at the scale setting 2
        QVERIFY(row(0)->thumbnail()->hasImage());
        QVERIFY(!row(1)->thumbnail()->hasImage());
        // The placeholder keeps the size of a real thumbnail, so the columns stay aligned when a
        // picture is missing.
        QCOMPARE(row(1)->thumbnail()->size(), QSize(56, 56));
    }
};

} // namespace tarvik_tests::ai_rename_review_dialog_test

TARVIK_TEST_MAIN(tarvik_tests::ai_rename_review_dialog_test::AiRenameReviewDialogTest)
#include "ai_rename_review_dialog_test.moc"
