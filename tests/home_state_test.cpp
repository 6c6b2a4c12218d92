// The home screen's state and its flows without a single widget (the test runs
// without a GUI application): navigation, the debounced refresh, and a date flow and
// the file actions asking a fake instead of dialogs.

#include "exif_test_files.h"
#include "screens/date_assignment_flow.h"
#include "screens/file_actions.h"
#include "screens/home_state.h"
#include "screens/user_prompts.h"
#include "services/platform/preferences_service.h"
#include "support/host_fixture.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Answers every question at once and records what the flows said and showed.
class FakePrompts : public UserPrompts
{
public:
    struct Progress : BatchProgress
    {
        explicit Progress(QList<int> *seen) : m_seen(seen) {}
        void setDone(int files) override { m_seen->append(files); }
        QList<int> *m_seen;
    };

    void notify(const QString &text, Notice notice) override
    {
        notices.append(text);
        kinds.append(notice);
    }
    QCoro::Task<bool> confirmDateAssignment(const QList<DateSyncPreview> &previews) override
    {
        asked.append(int(previews.size()));
        co_return answer;
    }
    QCoro::Task<bool> confirmFileDateCopy(const FileDateCopyPlan &) override { co_return answer; }
    QCoro::Task<bool> confirmLocationAssignment(const LocationBucket &,
                                                const QList<LocationSyncPreview> &) override
    {
        co_return answer;
    }
    std::unique_ptr<BatchProgress> dateProgress(const DateBucket &, int files) override
    {
        progressTotals.append(files);
        return std::make_unique<Progress>(&progressSteps);
    }
    std::unique_ptr<BatchProgress> exifProgress(int files) override
    {
        progressTotals.append(files);
        return std::make_unique<Progress>(&progressSteps);
    }

    bool answer = true;
    QList<int> asked;
    QStringList notices;
    QList<Notice> kinds;
    QList<int> progressTotals;
    QList<int> progressSteps;
};

} // namespace

class HomeStateTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<HostFixture> m_host;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HomeState> m_state;
    FakePrompts m_prompts;

    QString touch(const QString &name, const QByteArray &content = "x")
    {
        const QString path = m_dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return {};
        return path;
    }
    void navigate(const QString &path, bool silent = false)
    {
        QCoro::waitFor(m_state->navigateTo(path, silent));
    }
    QStringList names() const
    {
        return QDir(m_dir->path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        m_host = std::make_unique<HostFixture>();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        preferencesService().setLastFolder(std::nullopt);
        preferencesService().setPrependDate(true);
        m_state = std::make_unique<HomeState>();
        m_prompts = FakePrompts();
    }

    void cleanup()
    {
        m_state.reset();
        m_dir.reset();
    }

    void navigationAndItsFailures()
    {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
        const QString a = touch(QStringLiteral("a.txt"));
        QSignalSpy changed(m_state.get(), &HomeState::currentPathChanged);
        QSignalSpy failed(m_state.get(), &HomeState::listingFailed);
        navigate(m_dir->path());
        QCOMPARE(m_state->currentPath(), m_dir->path());
        QCOMPARE(m_state->files().size(), 2);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(preferencesService().lastFolder(), m_dir->path());

        // Repeats count once; the last one added is the detail file.
        m_state->setSelectedPaths({a, a});
        QCOMPARE(m_state->selectedPaths(), QStringList{a});
        QCOMPARE(m_state->detailFile()->path(), a);

        navigate(m_dir->filePath(QStringLiteral("missing")));
        QCOMPARE(m_state->currentPath(), m_dir->path());
        QCOMPARE(m_state->files().size(), 2);
        QVERIFY(m_state->selectedPaths().isEmpty());
        QVERIFY(!m_state->isLoading());
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("Directory does not exist"));
        navigate(m_dir->filePath(QStringLiteral("missing")), true);
        QCOMPARE(failed.size(), 1); // silent
        QCOMPARE(changed.size(), 1);

        navigate(QStringLiteral("/"));
        const int before = m_state->listingCount();
        m_state->goUp();
        QTest::qWait(50);
        QCOMPARE(m_state->listingCount(), before);
    }

    void refreshIsDebounced()
    {
        const QString keep = touch(QStringLiteral("keep.txt"));
        const QString doomed = touch(QStringLiteral("doomed.txt"));
        navigate(m_dir->path());
        m_state->setSelectedPaths({keep, doomed});
        const int before = m_state->listingCount();

        touch(QStringLiteral("one.txt"));
        QTest::qWait(80);
        touch(QStringLiteral("two.txt"));
        QTest::qWait(80);
        QVERIFY(QFile::remove(doomed));
        QElapsedTimer sinceLast;
        sinceLast.start();

        QTRY_COMPARE_WITH_TIMEOUT(m_state->listingCount(), before + 1, 5000);
        QVERIFY2(sinceLast.elapsed() >= 450, qPrintable(QString::number(sinceLast.elapsed())));
        QCOMPARE(m_state->files().size(), 3);
        // The deleted one left the selection.
        QCOMPARE(m_state->selectedPaths(), QStringList{keep});
        QCOMPARE(m_state->currentPath(), m_dir->path());
        QTest::qWait(800);
        QCOMPARE(m_state->listingCount(), before + 1);
    }

    // The flow asks the fake, reports its progress there and selects the renamed files
    // in the state; a refusal changes nothing.
    void dateFlowAsksThroughPrompts_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("afterwards");
        QTest::newRow("applied")
            << true
            << QStringList{"2019 - a.txt", "2019 - b.txt", "2019 - c.txt", "2019 - d.txt"};
        QTest::newRow("refused") << false << QStringList{"a.txt", "b.txt", "c.txt", "d.txt"};
    }

    void dateFlowAsksThroughPrompts()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, afterwards);
        QStringList paths;
        for (const char *name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            paths.append(touch(QString::fromLatin1(name)));
        navigate(m_dir->path());
        m_prompts.answer = answer;
        DateAssignmentFlow flow(*m_state, m_prompts);
        QCoro::waitFor(flow.run(DateBucket(2019), paths));

        QCOMPARE(m_prompts.asked, QList<int>{4});
        QCOMPARE(names(), afterwards);
        QVERIFY(m_prompts.notices.isEmpty());
        if (answer) {
            QCOMPARE(m_prompts.progressTotals, QList<int>{4});
            QCOMPARE(m_prompts.progressSteps, (QList<int>{1, 2, 3, 4}));
            QCOMPARE(m_state->selectedPaths().size(), 4);
            QCOMPARE(m_state->selectedPaths().first(), m_dir->filePath(afterwards.first()));
        } else {
            QVERIFY(m_prompts.progressTotals.isEmpty());
        }
    }

    // The file actions tell the fake what went wrong and leave the listing as it was.
    void fileActionsReportThroughPrompts()
    {
        const QString a = touch(QStringLiteral("a.txt"), "a");
        touch(QStringLiteral("b.txt"), "b");
        const QString broken = touch(QStringLiteral("c.jpg"), "\xff\xd8\xff\xe0 not really");
        navigate(m_dir->path());
        m_state->setSelectedPaths({a});
        FileActions actions(*m_state, m_prompts);
        const FileItem first = m_state->files().first();

        QCoro::waitFor(actions.rename(first, QStringLiteral("b.txt")));
        QCOMPARE(m_prompts.notices, QStringList{"A file named \"b.txt\" already exists"});
        QVERIFY(m_prompts.kinds == QList<UserPrompts::Notice>{UserPrompts::Notice::Failure});
        QCOMPARE(m_state->selectedPaths(), QStringList{a});

        const FileItem jpeg = m_state->files().last();
        QCOMPARE(jpeg.path(), broken);
        QCoro::waitFor(actions.rotate(jpeg, true));
        QCOMPARE(m_prompts.notices.last(), QStringLiteral("Could not decode image"));
        QVERIFY(m_prompts.kinds.last() == UserPrompts::Notice::FailureNoClose);
        QCOMPARE(m_state->previewRevision(), 0);

        QCoro::waitFor(actions.rename(first, QStringLiteral("A.txt")));
        QCOMPARE(m_prompts.notices.size(), 2);
        QCOMPARE(names(), (QStringList{"A.txt", "b.txt", "c.jpg"}));
        QCOMPARE(m_state->selectedPaths(), QStringList{m_dir->filePath(QStringLiteral("A.txt"))});
    }
};

QTEST_GUILESS_MAIN(HomeStateTest)
#include "home_state_test.moc"
