// The AI flow on the home screen's state over a real folder: where it stops, and
// what it does with what applying gave (notification, narrative, re-listing and
// selection). The dialogs and the applier are fakes here; their own tests cover
// them. Last, the screen's button and Ctrl+Shift+A open the real setup dialog.

#include "ai_dialogs_fixture.h"
#include "date_flow_fixture.h"
#include "screens/ai_rename_flow.h"
#include "screens/ai_rename_window_dialogs.h"
#include "screens/home_screen.h"
#include "services/platform/host_calls.h"
#include "services/writes/journal_step_recorder.h"
#include "services/writes/undo_runner.h"
#include "support/test_main.h"
#include "views/ai_rename_setup_dialog.h"
#include "views/file_list.h"
#include "views/home_toolbar.h"

#include <QToolButton>

namespace tarvik_tests::ai_rename_flow_test {

using namespace tarvik;

using namespace AiDialogsFixture;

namespace {

// Answers each dialog from a script and records what was asked.
class FakeDialogs : public AiRenameDialogs
{
public:
    // Keeps a reference to the log of the FakeDialogs that made it, so it must not outlive that
    // object. Each report is appended, which keeps the order as well as the values.
    class Progress : public BatchProgress
    {
    public:
        explicit Progress(QList<int> &log) : m_log(log) {}
        void setDone(int files) override { m_log << files; }

    private:
        QList<int> &m_log;
    };

    // Notes the call before answering, so a cancelled setup still shows up in asked. The answer is
    // returned as a copy and stays in place for a second call.
    QCoro::Task<std::optional<AiRenameSetupResult>> setup(int imageCount) override
    {
        asked << QStringLiteral("setup %1").arg(imageCount);
        co_return setupAnswer;
    }
    QCoro::Task<std::optional<AiRenameProgressResult>>
    progress(QList<FileItem> images, AiRenameSetupResult, QString apiKey) override
    {
        // The key goes into the record, which lets a row such as "progress 2 sk-flow" prove that
        // the key stored in init() reached this dialog.
        asked << QStringLiteral("progress %1 %2").arg(images.size()).arg(apiKey);
        co_return progressAnswer;
    }
    QCoro::Task<std::optional<AiRenameApplyResult>> review(AiRenameProgressResult) override
    {
        asked << QStringLiteral("review");
        co_return reviewAnswer;
    }
    std::unique_ptr<BatchProgress> applyProgress(int files) override
    {
        asked << QStringLiteral("applyProgress %1").arg(files);
        // The limit is the fake's own: four files or more get a Progress, three or fewer get null,
        // so the flow has to cope with having no window to report to.
        return files > 3 ? std::make_unique<Progress>(progressLog) : nullptr;
    }

    // Setup agrees by default while the other two answers start empty, so a test that wants to get
    // past the progress dialog has to fill them, as acceptAll() does.
    std::optional<AiRenameSetupResult> setupAnswer = AiRenameSetupResult{};
    std::optional<AiRenameProgressResult> progressAnswer;
    std::optional<AiRenameApplyResult> reviewAnswer;
    QStringList asked;
    QList<int> progressLog;
};

// Builds a suggestion from the path alone: a path ending in IMG_1.jpg gives the original name
// IMG_1.jpg and the file name "new IMG_1.jpg". Fields not set here keep their defaults.
AiRenameSuggestion suggestionFor(const QString &path)
{
    AiRenameSuggestion s;
    s.originalPath = path;
    s.originalName = QFileInfo(path).fileName();
    s.filename = QStringLiteral("new ") + s.originalName;
    s.confidence = QStringLiteral("high");
    return s;
}

} // namespace

// init() rebuilds or clears the members before each test, so no row sees the calls or answers of
// the row before it. The fake applier writes to m_applied, m_options and m_narratives and reads
// m_outcome, which a test must therefore fill before it starts the flow.
class AiRenameFlowTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<DateFlowFixture> m_fx;
    std::unique_ptr<Settings> m_settings;
    FakeDialogs m_dialogs;
    // Built on the state, prompts and window of m_fx, so it may be used only while that fixture
    // lives.
    AiRenameFlow *m_flow = nullptr;
    // One entry per call of the applier, so its size tells how often applying ran and each entry
    // holds the items of that run.
    QList<QList<AiRenameReviewItem>> m_applied;
    QList<AiRenameApplyOptions> m_options;
    QStringList m_narratives; // "folder|text"
    AiRenameApplyOutcome m_outcome;

    // A folder of `count` photos and a text file, listed, with everything selected.
    QStringList photos(int count)
    {
        // Holds the photos alone, numbered from 1 on disk: paths[0] is IMG_1.jpg. The text file is
        // selected but not returned, so photos(2) selects three files and the setup dialog must
        // still be asked about 2.
        QStringList paths;
        for (int i = 1; i <= count; ++i)
            paths << m_fx->jpeg(QStringLiteral("IMG_%1.jpg").arg(i));
        m_fx->text("notes.txt");
        m_fx->list();
        m_fx->state.setSelectedPaths(paths + QStringList{m_fx->path("notes.txt")});
        return paths;
    }

    // The dialogs agree to everything: a suggestion per image, all accepted.
    void acceptAll(const QStringList &paths, std::optional<QString> narrative)
    {
        // The run and the review get equally many items and the same narrative. Tests that need a
        // stop take one piece away again afterwards.
        AiRenameProgressResult run;
        AiRenameApplyResult review;
        for (const QString &path : paths) {
            run.suggestions << suggestionFor(path);
            review.acceptedItems << AiRenameReviewItem(suggestionFor(path));
        }
        run.narrativeSummary = narrative;
        review.narrativeSummary = narrative;
        m_dialogs.progressAnswer = run;
        m_dialogs.reviewAnswer = review;
    }

private Q_SLOTS:
    void init()
    {
        m_fx = std::make_unique<DateFlowFixture>();
        m_settings = std::make_unique<Settings>();
        // The flow needs a key to get past setup. A failed check in init() makes Qt Test skip the
        // test function, so a key that could not be stored is not mistaken for a fault in the
        // flow.
        QVERIFY(QCoro::waitFor(m_settings->keys->setApiKey(QStringLiteral("sk-flow"))).saved);
        // Assigning over the member keeps the object at its address while its answers and logs go
        // back to their defaults.
        m_dialogs = FakeDialogs();
        m_applied.clear();
        m_options.clear();
        m_narratives.clear();
        // Without this the errors and handled paths of an earlier row would be given out again by
        // the fake applier.
        m_outcome = {};
        m_flow = new AiRenameFlow(m_fx->state, m_fx->prompts, m_dialogs, *m_settings->preferences,
                                  *m_settings->keys, &m_fx->window);
        // Replaces both halves of applying: the first function handles the files, the second saves
        // the narrative. The first is a coroutine that takes its items and options by value, so
        // its frame owns them; it finishes without suspending.
        m_flow->setApplier(
            [this](JournalStepHandle, QList<AiRenameReviewItem> items,
                   AiRenameApplyOptions options,
                   AiRenameApplier::Progress progress) -> QCoro::Task<AiRenameApplyOutcome> {
                m_applied << items;
                m_options << options;
                // Counts from 1 up to the number of items, so five files report 1, 2, 3, 4, 5. The
                // callback is tested first because it may be empty.
                for (int i = 1; i <= items.size(); ++i)
                    if (progress)
                        progress(i, int(items.size()));
                AiRenameApplyOutcome outcome = m_outcome;
                co_return outcome;
            },
            [this](const JournalStepHandle &, const QString &folder, const QString &text) {
                m_narratives << folder + QLatin1Char('|') + text;
                return false; // a failure goes unsaid
            });
    }

    void cleanup()
    {
        // The fixture goes first, then the stored key, so that the next init() starts without a
        // key left over from this test.
        m_fx.reset();
        SecretTool::clearApiKey();
    }

    // Each row names the piece to take away and the dialogs that may still be asked. The last two
    // rows expect the same dialogs, since a cancelled review and a review with nothing accepted
    // differ only in what comes back.
    void stopsQuietlyWhereADialogGivesNothing_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QStringList>("asked");

        QTest::newRow("setup cancelled") << "setup" << QStringList{"setup 2"};
        QTest::newRow("no key") << "key" << QStringList{"setup 2"};
        QTest::newRow("no suggestion")
            << "progress" << QStringList{"setup 2", "progress 2 sk-flow"};
        QTest::newRow("review cancelled")
            << "review" << QStringList{"setup 2", "progress 2 sk-flow", "review"};
        QTest::newRow("nothing accepted")
            << "accepted" << QStringList{"setup 2", "progress 2 sk-flow", "review"};
    }

    void stopsQuietlyWhereADialogGivesNothing()
    {
        QFETCH(QString, stop);
        QFETCH(QStringList, asked);

        const QStringList paths = photos(2);
        // Everything is accepted first and then one piece is removed, so the piece the row names
        // is the only reason for the flow to stop.
        acceptAll(paths, QStringLiteral("a narrative"));
        if (stop == "setup")
            m_dialogs.setupAnswer.reset();
        // Setup is still expected in this row, so a missing key must stop the flow after the setup
        // dialog and before the progress dialog.
        if (stop == "key")
            QCoro::waitFor(m_settings->keys->deleteApiKey());
        // Empties the list but keeps the answer, which makes this a run that finished with no
        // suggestions rather than a cancelled one.
        if (stop == "progress")
            m_dialogs.progressAnswer->suggestions.clear();
        if (stop == "review")
            m_dialogs.reviewAnswer.reset();
        if (stop == "accepted")
            m_dialogs.reviewAnswer->acceptedItems.clear();
        // photos() has already listed the folder, so the check below compares with this count
        // instead of zero.
        const int listings = m_fx->listings;

        QCoro::waitFor(m_flow->onAiRename());
        QCOMPARE(m_dialogs.asked, asked);
        QVERIFY(m_applied.isEmpty());
        QVERIFY(m_narratives.isEmpty()); // no narrative without an accepted item
        QVERIFY(m_fx->notifications().isEmpty());
        QCOMPARE(m_fx->listings, listings);
    }

    void doesNotStartWithoutASelectedImage()
    {
        photos(1);
        // The photo stays in the folder but is no longer selected: it is the selection that
        // counts, not what the folder holds.
        m_fx->state.setSelectedPaths({m_fx->path("notes.txt")});
        QCoro::waitFor(m_flow->onAiRename());
        QVERIFY(m_dialogs.asked.isEmpty());
    }

    // The notification gives the number of errors and the text of the first one only: three errors
    // read "3 errors: " and then the collision message. One error uses the singular, and no error
    // means no notification at all.
    void handlesWhatApplyingGave_data()
    {
        QTest::addColumn<int>("images");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QList<int>>("handled"); // indexes of the photos
        QTest::addColumn<QString>("notification"); // "" for none

        QTest::newRow("all handled") << 2 << QStringList{} << QList<int>{0, 1} << "";
        QTest::newRow("one error") << 2 << QStringList{"IMG_2.jpg: busy"} << QList<int>{0}
                                   << "1 error: IMG_2.jpg: busy";
        QTest::newRow("three errors")
            << 3 << QStringList{"Collision: a.jpg already exists", "IMG_2.jpg: x", "IMG_3.jpg: y"}
            << QList<int>{} << "3 errors: Collision: a.jpg already exists";
    }

    void handlesWhatApplyingGave()
    {
        QFETCH(int, images);
        QFETCH(QStringList, errors);
        QFETCH(QList<int>, handled);
        QFETCH(QString, notification);

        const QStringList paths = photos(images);
        acceptAll(paths, QStringLiteral("# Story"));
        m_outcome.errors = errors;
        // Turns the row's indexes into real paths, which exist only once photos() has run: index 0
        // is IMG_1.jpg.
        for (int i : handled)
            m_outcome.handledPaths << paths[i];
        const int listings = m_fx->listings;

        QCoro::waitFor(m_flow->onAiRename());
        QCOMPARE(m_applied.size(), 1);
        QCOMPARE(m_applied.first().size(), images);
        // Holds for the row with no handled file too: the narrative depends on accepted items, not
        // on how many of them were applied. The fake saver returns false here, yet no extra
        // notification is expected.
        QCOMPARE(m_narratives, QStringList{m_fx->dir.path() + "|# Story"});
        QCOMPARE(m_fx->notifications(),
                 notification.isEmpty() ? QStringList{} : QStringList{notification});
        if (!notification.isEmpty())
            QCOMPARE(m_fx->durations(), QList<int>{10000});
        // Exactly one new listing is expected, whether or not there were errors.
        QCOMPARE(m_fx->listings, listings + 1);
        // The handled paths replace the earlier selection of photos and text file. In the row with
        // three errors nothing was handled, so the selection ends up empty.
        QCOMPARE(m_fx->selection(), m_outcome.handledPaths);
    }

    // The names and the narrative are one step: undone together, the narrative goes
    // back to what it was, or away when the run made it.
    void narrativeIsPartOfTheRunsStep_data()
    {
        QTest::addColumn<QByteArray>("before");
        // Empty bytes mean that no narrative file is written before the run, so undoing has to
        // remove the file instead of restoring it.
        QTest::newRow("first run in the folder") << QByteArray();
        QTest::newRow("over an earlier narrative") << QByteArray("# Earlier story\n");
    }

    void narrativeIsPartOfTheRunsStep()
    {
        QFETCH(QByteArray, before);
        QTemporaryDir data;
        // The recorder is shared by the whole process, so this test points it at a temporary
        // folder of its own and moves it off that folder at the end.
        JournalStepRecorder::instance().open(data.filePath(QStringLiteral("undo")));
        const QString narrative = m_fx->path(QStringLiteral("_AI_Photo_Narrative.md"));
        if (!before.isEmpty())
            QVERIFY(FixtureFiles::write(narrative, before));
        const QStringList paths = photos(1);
        acceptAll(paths, QStringLiteral("# Story"));
        // Swaps the fakes for a real rename and the real saving of the narrative, because undo
        // needs actual changes on disk. The rename is given the step that the flow hands in, which
        // is what ties it to the narrative.
        m_flow->setApplier(
            [](JournalStepHandle step, QList<AiRenameReviewItem> items, AiRenameApplyOptions,
               AiRenameApplier::Progress) -> QCoro::Task<AiRenameApplyOutcome> {
                const QString from = items.first().suggestion.originalPath;
                // The new name is fixed and the suggested one is ignored, so the redo check at the
                // end knows which file to look for in the photo's folder.
                const QString to = HostCalls::siblingPath(from, QStringLiteral("Harbour.jpg"));
                QCoro::Task<ChannelReply> renaming = HostCalls::renameFile(step, from, to);
                co_await renaming;
                co_return AiRenameApplyOutcome{};
            },
            &AiRenameApplier::saveNarrative);

        QCoro::waitFor(m_flow->onAiRename());
        QCOMPARE(FixtureFiles::read(narrative), QByteArray("# Story"));
        const std::shared_ptr<UndoJournal> journal = JournalStepRecorder::instance().journal();
        // One step for two changes on disk, the rename and the narrative. Two steps here would
        // mean that a single undo leaves one of them behind.
        QCOMPARE(journal->steps().size(), size_t(1));
        QCOMPARE(journal->steps().front().name, QStringLiteral("Apply AI Names to 1 file"));

        const JournalOutcome undone = UndoRunner(journal).undoLast();
        QVERIFY(undone.complete);
        // The photo has its old name again, so the undo reached the rename as well as the
        // narrative.
        QVERIFY(QFileInfo::exists(paths.first()));
        if (before.isEmpty())
            QVERIFY(!QFileInfo::exists(narrative));
        else
            QCOMPARE(FixtureFiles::read(narrative), before);

        // A new runner over the same journal finds the undone step, so what can be redone does not
        // depend on keeping the first runner. The redo must bring back both the text and the new
        // photo name.
        QVERIFY(UndoRunner(journal).redoNext().complete);
        QCOMPARE(FixtureFiles::read(narrative), QByteArray("# Story"));
        QVERIFY(QFileInfo::exists(m_fx->path(QStringLiteral("Harbour.jpg"))));
        JournalStepRecorder::instance().open(QString());
    }

    void withoutANarrativeNothingIsSaved()
    {
        const QStringList paths = photos(1);
        // The items are accepted but there is no narrative, so applying runs once and the saver is
        // not called.
        acceptAll(paths, std::nullopt);
        QCoro::waitFor(m_flow->onAiRename());
        QCOMPARE(m_applied.size(), 1);
        QVERIFY(m_narratives.isEmpty());
    }

    void theTwoSettingsReachTheApplier_data()
    {
        QTest::addColumn<bool>("prepend");
        QTest::addColumn<bool>("title");
        // This row writes no preference at all, so it checks that a missing setting counts as on.
        QTest::newRow("both on (missing)") << true << true;
        QTest::newRow("both off") << false << false;
    }

    void theTwoSettingsReachTheApplier()
    {
        QFETCH(bool, prepend);
        QFETCH(bool, title);
        // Only the off value is written; writing true as well would hide what happens when the
        // setting is missing.
        if (!prepend)
            m_settings->preferences->setPrependDate(false);
        if (!title)
            m_settings->preferences->setWriteExifTitleCaption(false);
        acceptAll(photos(1), std::nullopt);
        QCoro::waitFor(m_flow->onAiRename());
        QCOMPARE(m_options.size(), 1);
        QCOMPARE(m_options.first().prependDate, prepend);
        QCOMPARE(m_options.first().writeTitleCaption, title);
    }

    void manyFilesShowTheirProgress_data()
    {
        QTest::addColumn<int>("images");
        QTest::addColumn<QList<int>>("reported");
        // Three files stay within the fake's limit, so no Progress is made and nothing can be
        // logged even though the applier finishes each file.
        QTest::newRow("three: no window") << 3 << QList<int>{};
        QTest::newRow("five") << 5 << QList<int>{1, 2, 3, 4, 5};
    }

    void manyFilesShowTheirProgress()
    {
        QFETCH(int, images);
        QFETCH(QList<int>, reported);
        acceptAll(photos(images), std::nullopt);
        QCoro::waitFor(m_flow->onAiRename());
        // The flow asks for a progress window with three files too; whether one appears is left to
        // the dialogs.
        QVERIFY(m_dialogs.asked.contains(QStringLiteral("applyProgress %1").arg(images)));
        QCOMPARE(m_dialogs.progressLog, reported);
    }

    // The screen itself: the sparkle button is there, enabled only with an image
    // selected, and it and Ctrl+Shift+A open the setup dialog; neither does
    // anything without a selected image.
    void theScreensButtonAndShortcut()
    {
        // This test uses a fixture of its own with a full HomeScreen. From here on m_flow must not
        // be touched, as the fixture it was built on is gone.
        m_fx.reset();
        DateFlowFixture fx;
        fx.jpeg("IMG_1.jpg");
        fx.text("notes.txt");
        HomeScreen screen;
        screen.resize(900, 600);
        screen.show();
        // The shortcut and the visibility check need a window that is really on screen, so the
        // test waits for that before going on.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QCoro::waitFor(screen.state()->navigateTo(fx.dir.path()));
        int opened = 0;
        // Counts each dialog, checks its type and closes it at once, so that the button can open
        // the next one. A failed QVERIFY leaves only this lambda, not the test function.
        connect(screen.aiDialogs(), &AiRenameWindowDialogs::dialogOpened, this,
                [&](QDialog *dialog) {
                    ++opened;
                    QVERIFY(qobject_cast<AiRenameSetupDialog *>(dialog));
                    dialog->reject();
                });
        QToolButton *button = screen.toolbar()->aiButton();
        QVERIFY(button->isVisible());
        QCOMPARE(button->accessibleName(), QStringLiteral("AI Image Analysis"));

        screen.state()->setSelectedPaths({fx.path("notes.txt")});
        QVERIFY(!button->isEnabled());
        screen.setFocus();
        QTest::keyClick(&screen, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        // That nothing opens cannot be waited for, so this gives a late dialog 50 milliseconds to
        // appear before the count is checked.
        QTest::qWait(50);
        QCOMPARE(opened, 0);

        screen.state()->setSelectedPaths({fx.path("IMG_1.jpg")});
        QVERIFY(button->isEnabled());
        QTest::keyClick(&screen, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        // The dialog may open only after the event loop has run, hence the waiting comparison. It
        // also makes sure that the shortcut's dialog has been counted before the button is
        // clicked.
        QTRY_COMPARE(opened, 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_COMPARE(opened, 2);
    }
};

} // namespace tarvik_tests::ai_rename_flow_test

TARVIK_TEST_MAIN(tarvik_tests::ai_rename_flow_test::AiRenameFlowTest)
#include "ai_rename_flow_test.moc"
