// The AI progress dialog on real widgets, running the real engine against the
// loopback Messages API over real image files.

#include "ai_dialogs_fixture.h"
#include "screens/ai_rename_progress_state.h"
#include "services/ai/ai_rename_service.h"
#include "services/ai/anthropic_service.h"
#include "support/test_main.h"
#include "views/ai_identification_view.h"
#include "views/ai_rename_progress_dialog.h"
#include "views/busy_spinner.h"
#include "views/picture_box.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QTcpServer>
#include <QTemporaryDir>

namespace tarvik_tests::ai_rename_progress_dialog_test {

using namespace tarvik;

using namespace AiDialogsFixture;

// Drives the dialog the way a user would. init() makes a new FakeApi and Settings, open() builds
// the service, state and dialog on top of them, and a test then presses buttons and compares
// status texts, result rows and the kinds of request the API saw. One test object serves all slots
// and data rows, so whatever init() or cleanup() does not reset carries over.
class AiRenameProgressDialogTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Dropped in cleanup() after the dialog, so the server is still there while the dialog is torn
    // down.
    std::unique_ptr<FakeApi> m_api;
    // Not released in cleanup(): init() replaces it, by which time the previous dialog, whose
    // state was given these preferences, has been deleted.
    std::unique_ptr<Settings> m_settings;
    // Becomes null when the dialog is destroyed, so the delete in cleanup() is harmless if the
    // dialog is already gone.
    QPointer<AiRenameProgressDialog> m_dialog;
    QStringList m_statuses; // each new status text, in order
    // Grows together with m_statuses, so index i in both lists describes the same change.
    QList<bool> m_spinning; // whether the spinner showed with it

    // `broken` holds zero-based positions while the file names count from 1: {1} makes
    // IMG_0002.jpg the zero-byte file that cannot be decoded.
    QList<FileItem> images(int count, const QSet<int> &broken = {})
    {
        QList<FileItem> files;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'));
            const QString path = m_dir.filePath(name);
            if (broken.contains(i))
                FixtureFiles::write(path, QByteArray());
            else
                FixtureFiles::makeJpeg(m_dir.path(), name);
            files << FileItem(path, name, 0, {}, {}, false);
        }
        return files;
    }

    // The recorder is connected before the window is shown, because tests compare the status list
    // from its very first entry, "Analyzing image 1 of 3...".
    void open(const QList<FileItem> &files, bool interactive = false)
    {
        AiRenameSetupResult setup;
        setup.interactiveMode = interactive;
        setup.model = QStringLiteral("claude-sonnet-4-20250514");
        auto *service =
            new AiRenameService(std::make_shared<AnthropicService>(QStringLiteral("sk-test")));
        m_dialog = new AiRenameProgressDialog(
            new AiRenameProgressState(files, setup, service, *m_settings->preferences));
        connect(state(), &AiRenameProgressState::changed, this, [this] {
            // changed() may fire without a new text, so a repeat of the last status is skipped.
            // The exact list comparisons depend on that. A text that returns after a different one
            // is recorded again.
            if (m_statuses.isEmpty() || m_statuses.last() != state()->statusText()) {
                m_statuses << state()->statusText();
                // isVisibleTo() tells whether the spinner would show once the dialog does, so the
                // record does not depend on the window being on screen yet.
                m_spinning << spinner()->isVisibleTo(m_dialog);
            }
        });
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    }

    AiRenameProgressState *state() const { return m_dialog->state(); }
    BusySpinner *spinner() const { return m_dialog->findChild<BusySpinner *>(); }
    QPushButton *button(const QString &name) const { return named<QPushButton>(m_dialog, name); }
    // Reads the accessible text of each row, not the displayed one, so the comparisons check what
    // a screen reader is told.
    QStringList resultLines() const
    {
        QStringList lines;
        for (int i = 0; i < m_dialog->results()->count(); ++i)
            lines << m_dialog->results()->item(i)->data(Qt::AccessibleTextRole).toString();
        return lines;
    }
    // The dialog swaps pages in a stacked widget; a question is open exactly while the
    // identification view is the current page.
    bool asking() const
    {
        return m_dialog->findChild<QStackedWidget *>()->currentWidget()
            == m_dialog->identification();
    }

private Q_SLOTS:
    // Runs before each slot and each data row. The two lists have to be emptied here, or the
    // statuses of the previous run would lead the next comparison.
    void init()
    {
        m_api = std::make_unique<FakeApi>();
        m_settings = std::make_unique<Settings>();
        m_statuses.clear();
        m_spinning.clear();
    }

    void cleanup()
    {
        delete m_dialog.data();
        m_api.reset();
    }

    // Image 2 is the zero-byte file. The run reports it and goes on to image 3 and the narrative
    // instead of stopping. No "Analyzed 3 of 3" is expected: after the last image the narrative
    // text is the next one recorded.
    void threeImagesWithOneThatDoesNotDecode()
    {
        open(images(3, {1}));
        QTRY_VERIFY_WITH_TIMEOUT(state()->complete(), 20000);
        QCOMPARE(m_statuses, (QStringList{"Analyzing image 1 of 3...", "Analyzed 1 of 3",
                                          "Analyzing image 2 of 3...", "Error on 2 of 3",
                                          "Analyzing image 3 of 3...",
                                          "Generating narrative summary...",
                                          "Analysis complete"}));
        QCOMPARE(m_spinning.at(5), true);  // while the narrative is written
        QCOMPARE(m_spinning.at(6), false); // and gone at the end
        // The rows are not in run order: both successes come first and the failure of image 2
        // follows them.
        QCOMPARE(resultLines(), (QStringList{"picture 1, IMG_0001.jpg", "picture 3, IMG_0003.jpg",
                                             "IMG_0002.jpg: Could not decode image"}));
        QVERIFY(hasLabel(m_dialog, state()->costText()));
        // Only the start is compared, which keeps the cost below ten cents without tying the test
        // to an exact figure.
        QVERIFY(state()->costText().startsWith("$0.0"));
        QVERIFY(!button("Pause") && !button("Cancel"));

        // Copied before the click, so the checks below look at what the state held when the button
        // was pressed.
        const AiRenameProgressResult result = state()->result();
        click(button("Review 2 Suggestions"));
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(result.suggestions.size(), 2);
        QCOMPARE(result.narrativeSummary, QStringLiteral("# The story\nIt was summer."));
        QCOMPARE(result.discoveredPeople.size(), 1);
        QCOMPARE(result.discoveredPeople.first().name, QStringLiteral("Jorvi"));
        QCOMPARE(result.totalCost, state()->cost());
    }

    void reviewButtonCountsTheSuggestions_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("broken");
        QTest::addColumn<QString>("button");
        QTest::newRow("one") << 1 << QList<int>{} << "Review 1 Suggestion";
        // A run that fails on every image but reaches its end still offers a review, of 0
        // suggestions. The Close button belongs to runs that were cancelled with nothing to show
        // or could not reach the service.
        QTest::newRow("every image failed") << 2 << QList<int>{0, 1} << "Review 0 Suggestions";
    }

    void reviewButtonCountsTheSuggestions()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, broken);
        QFETCH(QString, button);
        open(images(count, QSet<int>(broken.begin(), broken.end())));
        // The fetched column is a local called button and hides the helper of that name, hence
        // this->.
        QTRY_VERIFY_WITH_TIMEOUT(this->button(button), 20000);
        // Every image leaves one row, whether it was analysed or failed.
        QCOMPARE(resultLines().size(), count);
    }

    // Pause is pressed from inside the API's reply hook, so the fourth request is certain to be
    // open at that moment.
    void pauseDuringTheFourthOfTen()
    {
        bool pressed = false;
        m_api->reply = [&](const QString &kind, int image) -> std::optional<Response> {
            // The flag lets the click happen once: after it the button is called Resume and a
            // lookup of "Pause" would find nothing.
            if (kind == QLatin1String("image") && image == 4 && !pressed) {
                pressed = true;
                click(button("Pause"));
            }
            // An empty optional leaves the reply to the fake API's own default.
            return std::nullopt;
        };
        open(images(10));
        QTRY_VERIFY_WITH_TIMEOUT(pressed, 20000);
        // Searched for in the history, because the finished fourth image replaces this text with
        // "Analyzed 4 of 10".
        QVERIFY(m_statuses.contains("Paused at 4 of 10"));
        QVERIFY(button("Resume"));
        // The image under way finishes; the next one waits.
        QTRY_COMPARE(state()->statusText(), QStringLiteral("Analyzed 4 of 10"));
        // That no fifth request comes cannot be waited for as an event, so the test allows time in
        // which one would arrive.
        QTest::qWait(300);
        QCOMPARE(m_api->kinds.count("image"), 4);

        click(button("Resume"));
        // Compared without a retry: the text has to change within the click itself, before the
        // engine gets to run on.
        QCOMPARE(state()->statusText(), QStringLiteral("Resuming..."));
        QVERIFY(button("Pause"));
        QTRY_VERIFY_WITH_TIMEOUT(state()->complete(), 20000);
        // Ten in total also shows that image 4 was not sent a second time after the pause.
        QCOMPARE(m_api->kinds.count("image"), 10);
    }

    // The second request is left hanging, so the review button can only come from the cancel
    // itself and not from the answer arriving.
    void cancelDuringTheRunOffersTheReviewAtOnce()
    {
        m_api->reply = [&](const QString &kind, int image) -> std::optional<Response> {
            if (kind == QLatin1String("image") && image == 2) {
                Response silent;
                silent.neverAnswer = true;
                return silent;
            }
            return std::nullopt;
        };
        open(images(3));
        QTRY_COMPARE_WITH_TIMEOUT(state()->statusText(),
                                  QStringLiteral("Analyzing image 2 of 3..."), 20000);
        QVERIFY(spinner()->isVisible());
        // The status comes before the request is on the wire; cancel once it has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(m_api->kinds.size(), 2, 20000);
        // A request that hangs says how long it has waited and when it gives up.
        state()->noteWaited(std::chrono::seconds(75));
        // 75 seconds read as 1:15. Calling noteWaited() directly spares the test the real wait.
        QCOMPARE(state()->statusText(),
                 QStringLiteral("Analyzing image 2 of 3... (waiting 1:15 for an answer; "
                                "gives up after 5:00)"));
        click(button("Cancel"));
        // The single suggestion is that of image 1, the only one answered before the cancel.
        QVERIFY(button("Review 1 Suggestion"));
        // Nothing is analysed any more, and the line says so.
        QCOMPARE(state()->statusText(), QStringLiteral("Cancelled at 2 of 3"));
        QVERIFY(!spinner()->isVisible());
        QVERIFY(!state()->currentFileName());
        // A tick that arrives after the cancel must not bring the waiting text back.
        state()->noteWaited(std::chrono::seconds(90));
        QCOMPARE(state()->statusText(), QStringLiteral("Cancelled at 2 of 3"));
        QTest::qWait(200);
        // Two image requests and nothing else: neither image 3 nor a summary or narrative is asked
        // for after the cancel.
        QCOMPARE(m_api->kinds, (QStringList{"image", "image"}));
    }

    // A low confidence and two descriptions in place of names make the engine ask about image 1.
    // The "identify" reply then stands for the second analysis, made with the user's answer.
    void identificationViewAsksAndTakesTheAnswer()
    {
        m_api->reply = [](const QString &kind, int image) -> std::optional<Response> {
            if (kind == QLatin1String("image") && image == 1)
                return answer(suggestion("two people", {"a man", "a woman"}, "low"));
            if (kind == QLatin1String("identify"))
                return answer(suggestion("jorvi and lissel", {"Jorvi", "Lissel"}));
            return std::nullopt;
        };
        open(images(2), true);
        QTRY_VERIFY_WITH_TIMEOUT(asking(), 20000);
        QCOMPARE(state()->statusText(), QStringLiteral("Who are these people?"));
        QVERIFY(hasLabel(m_dialog, "a man, a woman"));
        QLineEdit *field = m_dialog->identification()->answer();
        QCOMPARE(field->placeholderText(), QStringLiteral("e.g. \"Jorvi and his wife Lissel\""));
        QTRY_VERIFY(field->hasFocus());
        // The photo is decoded off the UI thread and shown when it is there.
        m_dialog->setPhotoSource([this](const QString &path) {
            return path == m_dir.filePath("IMG_0001.jpg") ? QImage(40, 30, QImage::Format_RGB32)
                                                          : QImage();
        });
        // The source knows just the first file and gives a null image for any other path, so the
        // view has to ask with the path of the image in question.
        m_dialog->imageReady(m_dir.filePath("IMG_0001.jpg"));
        QVERIFY(m_dialog->identification()->photo()->hasImage());

        QTest::keyClicks(field, "   ");
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(asking()); // only spaces: nothing happens

        // setText() emits textChanged but not textEdited, so a dialog listening only for typed
        // edits would miss this answer.
        field->setText("Jorvi and his wife Lissel"); // as a screen reader sets it
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!asking());
        QVERIFY(m_statuses.contains("Updating identification and re-analyzing..."));
        QTRY_VERIFY_WITH_TIMEOUT(state()->complete(), 20000);
        QVERIFY(m_api->kinds.contains("identify"));
        // The name comes from the second analysis; the first one had proposed "two people".
        QCOMPARE(state()->suggestions().first().filename, QStringLiteral("jorvi and lissel"));
    }

    // Image 1 is still waiting for its answer when the run is cancelled, so it has not become a
    // suggestion.
    void cancelInTheIdentificationView()
    {
        m_api->reply = [](const QString &kind, int) -> std::optional<Response> {
            if (kind == QLatin1String("image"))
                return answer(suggestion("someone", {"a man"}, "low"));
            return std::nullopt;
        };
        open(images(2), true);
        QTRY_VERIFY_WITH_TIMEOUT(asking(), 20000);
        QVERIFY(hasLabel(m_dialog->identification(), "AI's guess:"));
        click(named<QPushButton>(m_dialog->identification(), "Cancel"));
        QVERIFY(!asking());
        // Nothing to review after a cancel: the button closes.
        QVERIFY(button("Close"));
        QVERIFY(!button("Review 0 Suggestions"));
        QCOMPARE(state()->statusText(), QStringLiteral("Cancelled at 1 of 2"));
        QTest::qWait(200);
        QCOMPARE(m_api->kinds, QStringList{"image"});
    }

    // A service that cannot be reached ends the run with the reason in the
    // status line, no spinner, and a button that closes rather than reviews.
    void unreachableServiceStopsTheRun()
    {
        QTcpServer probe; // a port that was free a moment ago and is again
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const QByteArray closed = "http://127.0.0.1:" + QByteArray::number(probe.serverPort());
        probe.close();
        // Set after init() has made the FakeApi and before open() builds the service, so this run
        // goes to the closed port.
        qputenv("TARVIK_API_BASE_URL", closed);
        open(images(4));
        QTRY_VERIFY_WITH_TIMEOUT(state()->complete(), 20000);
        QVERIFY2(state()->statusText().startsWith(QStringLiteral("Could not reach the AI service")),
                 qPrintable(state()->statusText()));
        QVERIFY(!spinner()->isVisibleTo(m_dialog));
        QVERIFY(button("Close"));
        QVERIFY(!button("Review 0 Suggestions"));
        QVERIFY(!button("Pause"));
        // The reason is also kept as the last result row, not just in the status line.
        QVERIFY(resultLines().last().startsWith(QStringLiteral("Could not reach")));
    }

    // While the run goes on it cannot be dismissed; once over, Escape and the
    // window's close end it as the review button does, with the result.
    void closesOnlyOnceTheRunIsOver_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Escape") << true;
        QTest::newRow("window close") << false;
    }

    void closesOnlyOnceTheRunIsOver()
    {
        QFETCH(bool, byEscape);
        open(images(1));
        QTest::keyClick(m_dialog, Qt::Key_Escape);
        QVERIFY(m_dialog->isVisible());
        m_dialog->close();
        QVERIFY(m_dialog->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(state()->complete(), 20000);
        if (byEscape)
            QTest::keyClick(m_dialog, Qt::Key_Escape);
        else
            m_dialog->close();
        QVERIFY(!m_dialog->isVisible());
        // QDialog by itself ends with Rejected on Escape or close. Here both have to give
        // Accepted, or the finished analysis would look like a refusal to the caller.
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(state()->result().suggestions.size(), 1);
    }
};

} // namespace tarvik_tests::ai_rename_progress_dialog_test

TARVIK_TEST_MAIN(tarvik_tests::ai_rename_progress_dialog_test::AiRenameProgressDialogTest)
#include "ai_rename_progress_dialog_test.moc"
