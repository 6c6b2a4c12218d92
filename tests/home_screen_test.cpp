/*
 * Drives a real HomeScreen over a temporary folder and checks what its widgets, its state and the
 * disk show after clicks, keys, drops and file operations. A test typically creates files with
 * touch, builds the window with makeScreen and loads the folder with navigate, which returns once
 * the listing is done. The host fixture lasts for the whole run, while folder and screen are
 * replaced for each test and common preferences are reset in init. Questions to the user are
 * mostly answered by coroutines installed beforehand, so no dialog blocks the run. Work that an
 * event merely starts is polled with the QTRY macros.
 */
#include "exif_test_files.h"
#include "screens/dialog_prompts.h"
#include "screens/file_actions.h"
#include "screens/home_screen.h"
#include "screens/home_state.h"
#include "services/metadata/exif_service.h"
#include "services/operations/file_service.h"
#include "services/platform/preferences_service.h"
#include "support/held_listings.h"
#include "support/host_fixture.h"
#include "support/test_main.h"
#include "views/empty_folder_view.h"
#include "views/file_detail_panel.h"
#include "views/file_list.h"
#include "views/file_row_menu.h"
#include "views/file_table_view.h"
#include "views/folder_breadcrumb.h"
#include "views/home_toolbar.h"
#include "views/main_row.h"
#include "views/notification_bar.h"

#include <QCoroTask>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "models/date_bucket.h"
#include "models/date_sync_preview.h"
#include "screens/date_assignment_flow.h"
#include "screens/date_handlers.h"
#include "screens/file_date_copy_flow.h"
#include "models/file_date_copy_plan.h"
#include "views/bucket_tile.h"
#include "views/date_bucket_mime.h"
#include "views/file_paths_mime.h"
#include "views/date_bucket_panel.h"
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace tarvik_tests::home_screen_test {

using namespace tarvik;

using namespace ExifTestFiles;

// The home screen through its real widgets, with the real host channel answering
// on temporary folders.
class HomeScreenTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls initTestCase once, and init and cleanup around every test function and every
    // data row, so a row never sees the files of the one before.
    void initTestCase();
    void init();
    void cleanup();

    void firstStartShowsEmptyState();
    void navigationShowsFolderAndGoesUp();
    void failedNavigationKeepsPreviousListing();
    void lastFolderReopensSilently();
    void clickRulesThroughTheTable();
    void headerClicksSortAndStore();
    void panelWidthsInTheWindow();
    void doubleClickOpensFolder();
    void rename_data();
    void rename();
    void renameWritesTitle_data();
    void renameWritesTitle();
    void moveToTrash();
    void rowMenuStartsFileOperations();
    void rotationKeepsDatesAndSwapsSize();
    void rotationTurnsWhatTheUserSees();
    void rotationRefusals_data();
    void rotationRefusals();
    void lossyTurnsAreNamedFirst();
    void datePanelAndFlowAreWired();
    void dateDropsReachTheFlows();
    void startsAtAGivenFileSelected();
    void keyboardWorksTheScreen();
    void keyboardWaitsWhileAFolderLists();

private:
    // The pointer returned here is borrowed: m_screen keeps ownership, and the next call or
    // cleanup deletes the screen.
    HomeScreen *makeScreen(int width = 1000, int height = 600);
    void navigate(const QString &path, bool silent = false);
    QString touch(const QString &name, const QByteArray &content = "x");
    QPoint rowPoint(int row) const;
    QVariantMap fileDates(const QString &path) const;

    // Members are destroyed from the bottom up, so the screen goes before its folder and the host
    // last. Keep this order when adding members.
    std::unique_ptr<HostFixture> m_host;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<HomeScreen> m_screen;
};

void HomeScreenTest::initTestCase()
{
    // Test mode sends QStandardPaths to separate directories, so it has to be on before the host
    // or a screen asks for a path.
    QStandardPaths::setTestModeEnabled(true);
    m_host = std::make_unique<HostFixture>();
}

void HomeScreenTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A failed check in init makes Qt Test skip the test function, so no test runs without a
    // folder.
    QVERIFY(m_dir->isValid());
    PreferencesService &prefs = preferencesService();
    // Preferences are shared across tests, and navigation itself stores the last folder, so each
    // test starts from these values. The date bucket and date drag settings are not among them: a
    // test that depends on those has to set them itself.
    prefs.setLastFolder(std::nullopt);
    prefs.setLastFolderBookmark(std::nullopt);
    prefs.setSortColumn(QStringLiteral("name"));
    prefs.setSortDirection(QStringLiteral("ascending"));
    prefs.setWriteExifTitleCaption(true);
    prefs.setBucketsVisible(true);
    prefs.setLocationBucketsVisible(false);
}

void HomeScreenTest::cleanup()
{
    // The screen goes first, while the folder it shows still exists; resetting m_dir then deletes
    // that folder from disk.
    m_screen.reset();
    m_dir.reset();
}

HomeScreen *HomeScreenTest::makeScreen(int width, int height)
{
    // A second call within one test replaces the first screen, so pointers taken from the old one,
    // including its widgets, must not be used afterwards.
    m_screen = std::make_unique<HomeScreen>();
    m_screen->resize(width, height);
    m_screen->show();
    return m_screen.get();
}

void HomeScreenTest::navigate(const QString &path, bool silent)
{
    // waitFor runs the event loop until the coroutine has ended, so callers can check path, files
    // and widgets straight away, without polling.
    QCoro::waitFor(m_screen->state()->navigateTo(path, silent));
}

// Writes a file into the test folder, replacing any content it had, and returns its path, or an
// empty string on failure. A subfolder in the name must already exist. The file is closed, and so
// flushed, when the function returns.
QString HomeScreenTest::touch(const QString &name, const QByteArray &content)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// Gives a click position in viewport coordinates: 10 pixels into column 1, halfway down the row.
// The row counts as currently sorted and must be scrolled into view for a click to reach it.
QPoint HomeScreenTest::rowPoint(int row) const
{
    FileTableView *table = m_screen->fileList()->table();
    return QPoint(table->columnViewportPosition(1) + 10,
                  table->rowViewportPosition(row) + table->rowHeight(row) / 2);
}

// Asks the host for the dates; the tests read "created" and "modified" from the map as doubles
// holding milliseconds since the epoch.
QVariantMap HomeScreenTest::fileDates(const QString &path) const
{
    return HostFixture::call(QStringLiteral("getFileDates"), path).value().toMap();
}

void HomeScreenTest::firstStartShowsEmptyState()
{
    HomeScreen *screen = makeScreen();
    // init cleared the last folder, so there is nothing to reopen; the listing count of 0 at the
    // end confirms that none was tried.
    screen->initState();
    QCOMPARE(screen->body()->currentWidget(), screen->emptyView());
    HomeToolbar *bar = screen->toolbar();
    QVERIFY(!bar->upButton()->isEnabled());
    QVERIFY(bar->openButton()->isEnabled());
    QVERIFY(!bar->refreshButton()->isVisible());
    QVERIFY(!bar->statusLabel()->isVisible());
    QVERIFY(!bar->breadcrumb()->isVisible());
    QVERIFY(bar->aiButton()->isVisible()); // always there, usable with a selected image
    QVERIFY(!bar->aiButton()->isEnabled());
    QCOMPARE(bar->upButton()->accessibleName(), QStringLiteral("Go to parent folder"));
    // Without the breadcrumb the buttons still sit together at the left.
    QTRY_VERIFY(bar->openButton()->x() > bar->upButton()->x());
    // geometry().right() is the button's last pixel, so this bounds the gap between the two
    // buttons, which a stretched layout would exceed.
    QVERIFY(bar->openButton()->x() - bar->upButton()->geometry().right() < 20);
    QCOMPARE(bar->bucketsButton()->toolTip(), QStringLiteral("Hide date buckets"));
    // One click has to change the tooltip and the stored preference together, because the next
    // start reads the preference.
    QTest::mouseClick(bar->bucketsButton(), Qt::LeftButton);
    QCOMPARE(bar->bucketsButton()->toolTip(), QStringLiteral("Show date buckets"));
    QVERIFY(!preferencesService().bucketsVisible());
    QTest::mouseClick(bar->locationsButton(), Qt::LeftButton);
    QVERIFY(preferencesService().locationBucketsVisible());
    QCOMPARE(bar->locationsButton()->accessibleName(), QStringLiteral("Hide location buckets"));
    QCOMPARE(screen->state()->listingCount(), 0);
}

void HomeScreenTest::navigationShowsFolderAndGoesUp()
{
    HomeScreen *screen = makeScreen();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("sub")));
    touch(QStringLiteral("a.txt"));
    touch(QStringLiteral("sub/inner.txt"));
    const QString sub = m_dir->filePath(QStringLiteral("sub"));

    // The spy has to exist before the navigation; it then shows that one navigation reports the
    // new path exactly once.
    QSignalSpy changed(screen->state(), &HomeState::currentPathChanged);
    navigate(sub);
    QCOMPARE(screen->state()->currentPath(), sub);
    QCOMPARE(screen->state()->files().size(), 1);
    QCOMPARE(screen->body()->currentWidget(), screen->mainRow());
    QCOMPARE(screen->toolbar()->statusLabel()->text(), QStringLiteral("1 items"));
    QCOMPARE(preferencesService().lastFolder(), sub);
    QCOMPARE(changed.size(), 1);
    QVERIFY(screen->toolbar()->upButton()->isEnabled());

    // goUp only starts a navigation and gives nothing to wait on, so the path is polled; once it
    // has changed, the files belong to it.
    screen->state()->goUp();
    QTRY_COMPARE(screen->state()->currentPath(), m_dir->path());
    QCOMPARE(screen->state()->files().size(), 2);
    QCOMPARE(screen->state()->files().first().name(), QStringLiteral("sub")); // folders first

    // The file system root has no parent. Both the state and the button have to know it.
    navigate(QStringLiteral("/"));
    QVERIFY(!screen->state()->canGoUp());
    QVERIFY(!screen->toolbar()->upButton()->isEnabled());
    const int before = screen->state()->listingCount();
    screen->state()->goUp();
    // Nothing should happen here, so there is no condition to poll. The pause gives a listing
    // started by mistake the time to show up in the count.
    QTest::qWait(50);
    QCOMPARE(screen->state()->listingCount(), before);
    QCOMPARE(screen->state()->currentPath(), QStringLiteral("/"));
}

void HomeScreenTest::failedNavigationKeepsPreviousListing()
{
    HomeScreen *screen = makeScreen();
    const QString a = touch(QStringLiteral("a.txt"));
    navigate(m_dir->path());
    // The selection is set so that the failure has something to clear: path and files survive a
    // failed navigation, the selection does not.
    screen->state()->setSelectedPaths({a});

    navigate(m_dir->filePath(QStringLiteral("missing")));
    QCOMPARE(screen->state()->currentPath(), m_dir->path());
    QCOMPARE(screen->state()->files().size(), 1);
    QVERIFY(screen->state()->selectedPaths().isEmpty());
    QVERIFY(!screen->state()->isLoading());
    QCOMPARE(screen->body()->currentWidget(), screen->mainRow());
    NotificationBar *bar = screen->notificationBar();
    QCOMPARE(bar->text(), QStringLiteral("Directory does not exist"));
    QVERIFY(bar->hasAction());
    QCOMPARE(bar->actionButton()->text(), QStringLiteral("Open Folder"));

    // Using the action opens the picker (here: one that is cancelled).
    int picks = 0;
    // The picker is installed before the click, since the click would otherwise open the real one.
    // It counts its calls and returns nullopt, which means cancelled.
    screen->state()->setFolderPicker([&picks]() -> QCoro::Task<std::optional<QString>> {
        ++picks;
        co_return std::nullopt;
    });
    QTest::mouseClick(bar->actionButton(), Qt::LeftButton);
    QCOMPARE(picks, 1);
    // Using the action also dismisses the message, even though no folder was chosen.
    QVERIFY(bar->text().isEmpty());

    // A silent failure leaves no message.
    navigate(m_dir->filePath(QStringLiteral("missing")), true);
    QVERIFY(bar->text().isEmpty());

    if (::geteuid() != 0) { // root reads everything
        const QString locked = m_dir->filePath(QStringLiteral("locked"));
        QDir().mkdir(locked);
        // An empty permission set takes away read and enter access even for the owner, so the
        // folder exists but cannot be listed. That must give a different message from a missing
        // folder.
        QFile::setPermissions(locked, QFileDevice::Permissions());
        navigate(locked);
        QCOMPARE(bar->text(), FileService::permissionDeniedError);
        // Access comes back before cleanup removes the whole tree through m_dir.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
    }
}

void HomeScreenTest::lastFolderReopensSilently()
{
    touch(QStringLiteral("a.txt"));
    // The bookmark is made by the real host, so reopening works on the same kind of value a
    // previous session would have stored.
    const ChannelReply bookmark =
        HostFixture::call(QStringLiteral("createBookmark"), m_dir->path());
    QVERIFY(bookmark.isSuccess());
    preferencesService().setLastFolderBookmark(bookmark.value().toString());
    preferencesService().setLastFolder(m_dir->path());
    HomeScreen *screen = makeScreen();
    screen->initState();
    QTRY_COMPARE(screen->state()->currentPath(), m_dir->path());
    QCOMPARE(screen->state()->files().size(), 1);

    // A folder that has gone since: the empty state stays, without a message.
    preferencesService().setLastFolder(m_dir->filePath(QStringLiteral("gone")));
    screen = makeScreen();
    screen->initState();
    // The count includes failed attempts: 1 means the missing folder was tried, so the checks
    // below do not pass merely because nothing has run yet.
    QTRY_COMPARE(screen->state()->listingCount(), 1);
    QCOMPARE(screen->body()->currentWidget(), screen->emptyView());
    QVERIFY(screen->notificationBar()->text().isEmpty());
}

void HomeScreenTest::clickRulesThroughTheTable()
{
    HomeScreen *screen = makeScreen();
    for (const char *name : {"A.txt", "B.txt", "C.txt", "D.txt", "E.txt"})
        touch(QString::fromLatin1(name));
    navigate(m_dir->path());
    QWidget *viewport = screen->fileList()->table()->viewport();
    const auto path = [this](const char *n) { return m_dir->filePath(QString::fromLatin1(n)); };

    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, rowPoint(1));
    // The plain click made row 1 the anchor, so Shift on row 3 selects rows 1 to 3.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, rowPoint(3));
    QCOMPARE(screen->state()->selectedPaths(),
             QStringList({path("B.txt"), path("C.txt"), path("D.txt")}));
    // Qt maps ControlModifier to the Command key on macOS. The click takes C out of the selection
    // and still makes row 2 the anchor, so the next Shift-click covers rows 0 to 2 and appends A
    // and C.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowPoint(2));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, rowPoint(0));
    QCOMPARE(screen->state()->selectedPaths(),
             QStringList({path("B.txt"), path("D.txt"), path("A.txt"), path("C.txt")}));
    // The detail panel follows the last path of the selection, here C, not the row clicked last,
    // which was A.
    QCOMPARE(screen->state()->detailFile()->path(), path("C.txt"));
    QCOMPARE(screen->toolbar()->statusLabel()->text(), QStringLiteral("5 items  (4 selected)"));
    // The model has to carry the selection too, through its own role.
    const QModelIndex b = screen->fileList()->model()->index(1, 1);
    QVERIFY(b.data(FileListModel::SelectedRole).toBool());

    // Selecting A, adding B, then removing B again leaves A as the detail file.
    screen->state()->setSelectedPaths({path("A.txt"), path("B.txt")});
    screen->state()->setSelectedPaths({path("A.txt")});
    QCOMPARE(screen->state()->detailFile()->path(), path("A.txt"));

    // A navigation forgets the anchor: a Shift-click acts as a plain click.
    navigate(m_dir->path());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, rowPoint(4));
    QCOMPARE(screen->state()->selectedPaths(), QStringList{path("E.txt")});
}

void HomeScreenTest::headerClicksSortAndStore()
{
    HomeScreen *screen = makeScreen();
    touch(QStringLiteral("b.png"), "xx");
    touch(QStringLiteral("a.txt"), "xxxx");
    QDir(m_dir->path()).mkdir(QStringLiteral("zdir"));
    navigate(m_dir->path());
    QHeaderView *header = screen->fileList()->table()->horizontalHeader();
    // Emits the header's signal directly, so the test depends on section numbers and not on where
    // the sections lie on screen.
    const auto clickHeader = [header](int section) { Q_EMIT header->sectionClicked(section); };
    const auto names = [screen] {
        QStringList out;
        for (const FileItem &item : screen->fileList()->model()->sortedItems())
            out.append(item.name());
        return out;
    };
    QCOMPARE(names(), QStringList({"zdir", "a.txt", "b.png"}));
    // Section 1 is the name column, already sorted ascending by init, so clicking it again
    // reverses the direction. zdir stays on top either way.
    clickHeader(1);
    QCOMPARE(names(), QStringList({"zdir", "b.png", "a.txt"}));
    QCOMPARE(preferencesService().sortDirection(), QStringLiteral("descending"));
    // Choosing another column starts again at ascending and does not carry over the descending
    // order of the previous one.
    clickHeader(4);
    QCOMPARE(preferencesService().sortColumn(), QStringLiteral("type"));
    QCOMPARE(preferencesService().sortDirection(), QStringLiteral("ascending"));
    // b.png has 2 bytes and a.txt has 4, so the order by size differs from the order by name.
    clickHeader(5); // size ascending: folders still first
    QCOMPARE(names(), QStringList({"zdir", "b.png", "a.txt"}));

    // The stored sort is what the next navigation starts from; an unknown name sorts by name.
    preferencesService().setSortColumn(QStringLiteral("date"));
    navigate(m_dir->path());
    QCOMPARE(screen->fileList()->model()->sortColumn(), SortColumn::name);
}

void HomeScreenTest::panelWidthsInTheWindow()
{
    HomeScreen *screen = makeScreen(700, 500);
    screen->initState();
    touch(QStringLiteral("a.txt"));
    navigate(m_dir->path());
    // init shows the date panel and hides the location panel, so this toggle makes both visible.
    screen->state()->toggleLocationBucketsVisible();
    QCOMPARE(screen->mainRow()->width(), 700);
    // With two panels, 700 - 400 leaves 300, or 150 for each.
    QCOMPARE(screen->datePanel()->width(), 150);
    QCOMPARE(screen->locationPanel()->width(), 150);
    // The list and the detail panel share what the two panels and the 6-wide divider leave: 394.
    QCOMPARE(screen->fileList()->width() + screen->detailPanel()->width(), 700 - 300 - 6);

    // Dragging the divider far right stops at 85 % of the shared width.
    screen->onDividerDragged(5000);
    QCOMPARE(screen->state()->listFraction(), 0.85);
    // 394 * 0.85 is 334.9, so the list becomes 335 wide.
    QCOMPARE(screen->fileList()->width(), qRound(394 * 0.85));
    screen->state()->toggleBucketsVisible();
    screen->state()->toggleLocationBucketsVisible();
    QVERIFY(!screen->datePanel()->isVisible());
}

void HomeScreenTest::doubleClickOpensFolder()
{
    HomeScreen *screen = makeScreen();
    QDir(m_dir->path()).mkdir(QStringLiteral("inside"));
    navigate(m_dir->path());
    QTest::mouseDClick(screen->fileList()->table()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       rowPoint(0));
    QTRY_COMPARE(screen->state()->currentPath(), m_dir->filePath(QStringLiteral("inside")));
    // The test takes the last tool button in the breadcrumb as the parent folder; the current
    // folder must therefore not be a tool button, or this click would go nowhere.
    screen->toolbar()->breadcrumb()->findChildren<QToolButton *>().last()->click();
    QTRY_COMPARE(screen->state()->currentPath(), m_dir->path());
}

void HomeScreenTest::rename_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("existing"); // another file already there
    QTest::addColumn<QString>("notification"); // empty: the rename goes ahead
    // In these rows an empty "existing" means that no other file is made, and a trailing slash
    // means a folder of that name.
    QTest::newRow("plain") << "IMG_0001.jpg" << "Beach.jpg" << "" << "";
    // On a file system that ignores case the new name already "exists", as the source itself. That
    // must not count as taken.
    QTest::newRow("change of case only") << "photo.jpg" << "Photo.jpg" << "" << "";
    QTest::newRow("title case") << "summer holiday in ROME.JPG" << "Summer Holiday In Rome.jpg"
                                << "" << "";
    // A file in the way is reported by its name. A folder in the way, two rows below, surfaces as
    // the error of the rename call.
    QTest::newRow("name taken") << "a.jpg" << "b.jpg" << "b.jpg"
                                << "A file named \"b.jpg\" already exists";
    QTest::newRow("slash") << "a.txt" << "sub/b.txt" << ""
                           << "Rename failed: RENAME_ERROR: Invalid file name \"sub/b.txt\"";
    QTest::newRow("taken by a folder") << "a.txt" << "d" << "d/"
                                       << "Rename failed: RENAME_ERROR: File exists";
}

void HomeScreenTest::rename()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, existing);
    QFETCH(QString, notification);
    HomeScreen *screen = makeScreen();
    const QString source = touch(from, "original");
    if (existing.endsWith('/'))
        QDir(m_dir->path()).mkdir(existing.chopped(1));
    else if (!existing.isEmpty())
        touch(existing, "other");
    // The folder is there in every row, so "sub/b.txt" is refused because of its slash and not
    // because its parent is missing.
    QDir(m_dir->path()).mkdir(QStringLiteral("sub"));
    navigate(m_dir->path());
    const QList<FileItem> &files = screen->state()->files();
    // The item is copied out, since files is a reference into the state and a rename lists the
    // folder again. find_if has to succeed here, as touch has just made the file.
    const FileItem item = *std::find_if(files.begin(), files.end(),
                                        [&](const FileItem &i) { return i.path() == source; });
    screen->state()->setSelectedPaths({source});

    QCoro::waitFor(screen->fileActions()->rename(item, to));
    const QString target = m_dir->filePath(to);
    if (notification.isEmpty()) {
        QVERIFY(QFileInfo::exists(target));
        // Reads the real spelling from the directory. exists() alone would accept the old spelling
        // where case is ignored. Folders are filtered out, so "sub" does not count.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{to});
        QCOMPARE(screen->state()->selectedPaths(), QStringList{target});
        QVERIFY(screen->notificationBar()->text().isEmpty());
    } else {
        // Compares what comes before the first " (", so a detail in parentheses after the message
        // does not matter.
        QCOMPARE(screen->notificationBar()->text().section(" (", 0, 0), notification);
        QVERIFY(QFileInfo::exists(source));
        QCOMPARE(screen->state()->selectedPaths(), QStringList{source}); // nothing changed
        // A refused rename must leave the file in the way with its own content, so it is read
        // back.
        if (!existing.isEmpty() && !existing.endsWith('/')) {
            QFile other(m_dir->filePath(existing));
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), QByteArray("other"));
        }
    }
}

void HomeScreenTest::renameWritesTitle_data()
{
    QTest::addColumn<bool>("setting");
    QTest::addColumn<QString>("expectedTitle");
    // The title is the new name without its date prefix and extension: "2019-05-12 - Beach
    // Day.jpg" gives "Beach Day".
    QTest::newRow("on") << true << "Beach Day";
    QTest::newRow("off") << false << "";
}

void HomeScreenTest::renameWritesTitle()
{
    QFETCH(bool, setting);
    QFETCH(QString, expectedTitle);
    preferencesService().setWriteExifTitleCaption(setting);
    HomeScreen *screen = makeScreen();
    const QString source = FixtureFiles::makeJpeg(m_dir->path(), QStringLiteral("2019-05-12 - beach.jpg"));
    // The nanosecond part is not a whole number of milliseconds or microseconds, so a time
    // restored with less precision fails the comparison below.
    QVERIFY(FixtureFiles::setModified(source, 1557650000, 677753102));
    navigate(m_dir->path());
    // Writing the title changes the file after the rename, so both the new path and its modified
    // time are checked once the whole task has ended.
    QCoro::waitFor(screen->fileActions()->rename(screen->state()->files().first(),
                                        QStringLiteral("2019-05-12 - Beach Day.jpg")));
    const QString target = m_dir->filePath(QStringLiteral("2019-05-12 - Beach Day.jpg"));
    QVERIFY(QFileInfo::exists(target));
    // The modified time is one of the dates the user sorts by: a title leaves it.
    QCOMPARE(FixtureFiles::modifiedNs(target), qint64(1557650000) * 1000000000 + 677753102);
    ExifService exif;
    const std::optional<ImageMetadata> metadata = QCoro::waitFor(exif.readImageMetadata(target));
    // Missing metadata and a missing headline both become an empty string, which is what the "off"
    // row expects.
    const QString title = metadata ? metadata->headline.value_or(QString()) : QString();
    QCOMPARE(title, expectedTitle);
}

void HomeScreenTest::moveToTrash()
{
    HomeScreen *screen = makeScreen();
    const QString doomed = touch(QStringLiteral("doomed.txt"));
    QDir(m_dir->path()).mkdir(QStringLiteral("folder"));
    navigate(m_dir->path());
    // Loops over a copy, because each move to the Trash changes the list held by the state.
    for (const FileItem &item : QList<FileItem>(screen->state()->files()))
        QCoro::waitFor(screen->fileActions()->moveToTrash(item));
    QVERIFY(!QFileInfo::exists(doomed));
    QVERIFY(screen->state()->files().isEmpty());

    // The file is gone from disk and from the list, so an item is built by hand to reach the
    // failure path. Only the start of the message is fixed; the reason after it is left open.
    QCoro::waitFor(screen->fileActions()->moveToTrash(
        FileItem(doomed, "doomed.txt", 1, QDateTime::currentDateTime(),
                 QDateTime::currentDateTime(), false)));
    QVERIFY(screen->notificationBar()->text().startsWith("Failed to move to Trash: "));
}

void HomeScreenTest::rowMenuStartsFileOperations()
{
    HomeScreen *screen = makeScreen();
    const QString source = touch(QStringLiteral("beach day.txt"));
    navigate(m_dir->path());
    QCOMPARE(screen->state()->files().size(), 1);
    QVERIFY(screen->rowMenu());

    // The menu's choice reaches the screen's rename, which renames on disk and relists.
    screen->rowMenu()->perform(screen->state()->files().constFirst(),
                               QStringLiteral("title_case"));
    QTRY_VERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("Beach Day.txt"))));
    QVERIFY(!QFileInfo::exists(source));
    QTRY_COMPARE(screen->state()->files().constFirst().name(), QStringLiteral("Beach Day.txt"));
}

void HomeScreenTest::rotationKeepsDatesAndSwapsSize()
{
    HomeScreen *screen = makeScreen();
    const QString path = FixtureFiles::makeJpeg(m_dir->path(), QStringLiteral("photo.jpg"), QSize(40, 20));
    // These tags are the ones a rewrite of the picture could lose: the time taken, the camera and
    // the position.
    QVERIFY(FixtureFiles::exiftool(path, {"-DateTimeOriginal=2010:05:01 10:00:00", "-Make=Tarvikcam",
                            "-GPSLatitude=48.5", "-GPSLatitudeRef=N", "-GPSLongitude=9.25",
                            "-GPSLongitudeRef=E"}));
    // The host takes times as doubles in milliseconds; values of this size are held exactly, so
    // comparing for equality below is sound.
    const double created = QDateTime(QDate(2012, 3, 4), QTime(5, 6, 7)).toMSecsSinceEpoch();
    const double modified = QDateTime(QDate(2012, 8, 9), QTime(10, 11, 12)).toMSecsSinceEpoch();
    QVERIFY(HostFixture::call("setFileDates", QVariantMap{{"path", path}, {"created", created},
                                                          {"modified", modified}})
                .isSuccess());
    // Between two milliseconds, where a rounding would show.
    const qint64 modifiedNs = qint64(modified) * 1000000 + 677753;
    // Comes after setFileDates, which would overwrite it with a whole millisecond. The value is
    // split into seconds and the remaining nanoseconds.
    QVERIFY(FixtureFiles::setModified(path, modifiedNs / 1000000000, long(modifiedNs % 1000000000)));
    navigate(m_dir->path());
    screen->state()->setSelectedPaths({path});
    // Taken before the turn: a later rise of exactly 1 shows that the preview was told once to
    // load the changed picture.
    const int revision = screen->state()->previewRevision();
    // 20 rows are no whole number of 16-pixel blocks: the user is asked first.
    QStringList asked;
    screen->prompts()->setLossyTurnAsker([&asked](QStringList names) -> QCoro::Task<UserPrompts::LossyTurn> {
        asked = names;
        co_return UserPrompts::LossyTurn::EncodeAgain;
    });

    QCoro::waitFor(screen->fileActions()->rotate(screen->state()->files().first(),
                                                 JpegRotation::Turn::Right));
    QCOMPARE(asked, QStringList{"photo.jpg"});
    QVERIFY2(screen->notificationBar()->text().isEmpty(),
             qPrintable(screen->notificationBar()->text()));
    // size() reports the stored size without applying an orientation tag, so 20x40 means that the
    // pixels themselves were turned.
    QCOMPARE(QImageReader(path).size(), QSize(20, 40));
    QCOMPARE(QImageReader(path).format(), QByteArray("jpeg"));
    QCOMPARE(screen->state()->previewRevision(), revision + 1);
    QCOMPARE(screen->state()->selectedPaths(), QStringList{path});

    const QVariantMap dates = fileDates(path);
    QCOMPARE(dates.value("created").toDouble(), created);
    QCOMPARE(FixtureFiles::modifiedNs(path), modifiedNs);
    QCOMPARE(ExifService::readDateTimeOriginalNow(path),
             QDateTime(QDate(2010, 5, 1), QTime(10, 0)));
    const std::optional<GpsLocation> gps = ExifService::readGpsLocationNow(path);
    QVERIFY(gps);
    QCOMPARE(gps->latitude(), 48.5);
    // An independent reader sees the camera data kept; the photo had no
    // orientation tag, and none is added (no tag means upright).
    const QByteArray tags = FixtureFiles::exiftoolOutput({"-s3", "-n", "-Make", "-Orientation",
                                            "-GPSLongitude", path});
    // exiftool prints nothing for a tag that is absent. Three tags were asked for and two lines
    // come back, so there is no orientation.
    QCOMPARE(tags.trimmed().split('\n'),
             QList<QByteArray>({"Tarvikcam", "9.25"}));
}

void HomeScreenTest::rotationTurnsWhatTheUserSees()
{
    // Stored 40x20 with "rotate 90 CW" in its EXIF: the user sees a 20x40 picture.
    // Turning that clockwise gives 40x20 as seen, stored upright.
    HomeScreen *screen = makeScreen();
    const QString path = FixtureFiles::makeJpeg(m_dir->path(), QStringLiteral("turned.jpg"), QSize(40, 20));
    // The # makes exiftool take 6 as the raw number, the EXIF value for a quarter turn clockwise.
    QVERIFY(FixtureFiles::exiftool(path, {"-Orientation#=6"}));
    navigate(m_dir->path());
    screen->prompts()->setLossyTurnAsker([](QStringList) -> QCoro::Task<UserPrompts::LossyTurn> {
        co_return UserPrompts::LossyTurn::EncodeAgain;
    });
    QCoro::waitFor(screen->fileActions()->rotate(screen->state()->files().first(),
                                                 JpegRotation::Turn::Right));
    QImageReader raw(path);
    // Without the automatic transform the reader gives the size as stored, and the tag of 1 below
    // confirms that nothing is left to turn on display.
    raw.setAutoTransform(false);
    QCOMPARE(raw.size(), QSize(40, 20));
    QCOMPARE(FixtureFiles::exiftoolOutput({"-s3", "-n", "-Orientation", path}).trimmed(), QByteArray("1"));
    // The yellow corner was top-left as stored; seen turned, then turned again by us,
    // it ends bottom-right.
    const QImage image(path);
    // The point lies one pixel in from the bottom-right corner of 40x20. Yellow is high red and
    // low blue; the wide limits allow for colours shifted by JPEG compression.
    QVERIFY(qRed(image.pixel(38, 18)) > 200 && qBlue(image.pixel(38, 18)) < 80);
}

// A selection of pictures turns together. Those whose size allows no lossless
// turn are named before anything is written; with the orientation tag chosen,
// they keep their picture data byte for byte and show turned; the others turn
// their pixels losslessly.
void HomeScreenTest::lossyTurnsAreNamedFirst()
{
    HomeScreen *screen = makeScreen();
    // 64x32 is 4 by 2 blocks of 16 pixels and turns without loss; 40x20 is not a whole number of
    // blocks in either direction.
    const QString whole = FixtureFiles::makeJpeg(m_dir->path(), QStringLiteral("a-whole.jpg"), QSize(64, 32));
    const QString odd = FixtureFiles::makeJpeg(m_dir->path(), QStringLiteral("b-odd.jpg"), QSize(40, 20));
    const QByteArray oddBefore = FixtureFiles::read(odd);
    const QByteArray wholeBefore = FixtureFiles::read(whole);
    navigate(m_dir->path());
    screen->state()->setSelectedPaths({whole, odd});

    // Cancel leaves both alone.
    QStringList asked;
    UserPrompts::LossyTurn answer = UserPrompts::LossyTurn::Cancel;
    // The asker captures answer by reference, so changing the variable further down changes the
    // reply of the second run without installing a new asker.
    screen->prompts()->setLossyTurnAsker([&](QStringList names) -> QCoro::Task<UserPrompts::LossyTurn> {
        asked = names;
        co_return answer;
    });
    // The item passed is the first file, but as it belongs to the selection, the turn applies to
    // both selected pictures.
    QCoro::waitFor(screen->fileActions()->rotate(screen->state()->files().first(),
                                                 JpegRotation::Turn::Right));
    QCOMPARE(asked, QStringList{"b-odd.jpg"});
    QCOMPARE(FixtureFiles::read(odd), oddBefore);
    // Cancelling covers the whole selection: even the picture that could turn without loss is left
    // alone.
    QCOMPARE(FixtureFiles::read(whole), wholeBefore);

    answer = UserPrompts::LossyTurn::OrientationTag;
    QCoro::waitFor(screen->fileActions()->rotate(screen->state()->files().first(),
                                                 JpegRotation::Turn::Right));
    QVERIFY2(screen->notificationBar()->text().isEmpty(),
             qPrintable(screen->notificationBar()->text()));
    const QByteArray oddAfter = FixtureFiles::read(odd);
    // Returns everything from the first FF DA, the JPEG start-of-scan marker. The headers before
    // it may change with the tag, so they are left out of the comparison.
    const auto scan = [](const QByteArray &jpeg) { return jpeg.mid(jpeg.indexOf("\xFF\xDA")); };
    QCOMPARE(scan(oddAfter), scan(oddBefore));
    QCOMPARE(FixtureFiles::exiftoolOutput({"-s3", "-n", "-Orientation", odd}).trimmed(), QByteArray("6"));
    QImageReader shown(odd);
    shown.setAutoTransform(true);
    // With the transform on, the tagged file reads as 20x40, although its stored picture is still
    // 40x20.
    QCOMPARE(shown.read().size(), QSize(20, 40));
    QImageReader raw(whole);
    raw.setAutoTransform(false);
    QCOMPARE(raw.size(), QSize(32, 64));
    // The other picture has its pixels turned, so a tag here would turn it a second time on
    // display.
    QVERIFY(FixtureFiles::exiftoolOutput({"-s3", "-n", "-Orientation", whole}).trimmed().isEmpty());
    QCOMPARE(screen->state()->selectedPaths(), (QStringList{whole, odd}));

    // Half a turn of the tagged one takes its tag into account.
    screen->state()->setSelectedPaths({odd});
    QCoro::waitFor(screen->fileActions()->rotate(screen->state()->files().last(),
                                                 JpegRotation::Turn::Half));
    // A quarter turn plus half a turn is three quarters clockwise, which EXIF writes as 8. The tag
    // has to be combined with the turn and not replaced by it.
    QCOMPARE(FixtureFiles::exiftoolOutput({"-s3", "-n", "-Orientation", odd}).trimmed(), QByteArray("8"));
    QCOMPARE(scan(FixtureFiles::read(odd)), scan(oddBefore));
}

void HomeScreenTest::rotationRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // empty: not an image
    QTest::addColumn<QString>("notification");
    QTest::addColumn<QString>("resultFormat");
    QTest::newRow("png stays png") << "p.png" << QByteArray("PNG") << "" << "png";
    // The format has to come from the content: going by the .jpeg name would turn a lossless
    // picture into a lossy one.
    QTest::newRow("png named .jpeg stays png") << "p.jpeg" << QByteArray("PNG") << "" << "png";
    QTest::newRow("bmp") << "b.bmp" << QByteArray("BMP") << "" << "bmp";
    QTest::newRow("gif refused") << "g.gif" << QByteArray("GIF")
                                 << "Rotate failed: GIF images cannot be written back" << "";
    QTest::newRow("corrupt") << "c.jpg" << QByteArray() << "Could not decode image" << "";
}

void HomeScreenTest::rotationRefusals()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QFETCH(QString, notification);
    QFETCH(QString, resultFormat);
    HomeScreen *screen = makeScreen();
    const QString path = m_dir->filePath(name);
    if (format.isEmpty()) {
        // The bytes begin like a JPEG, so the file gets past a check of its first bytes and fails
        // only when it is decoded.
        touch(name, "\xff\xd8\xff\xe0 not really a jpeg");
    } else {
        QImage image(30, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        // Writing GIF depends on an optional image plug-in, so only that row may be skipped; a
        // failed save in another format shows up when the file is opened below.
        if (!image.save(path, format.constData()) && format == "GIF")
            QSKIP("no GIF plug-in to make the file with");
    }
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    navigate(m_dir->path());

    QCoro::waitFor(screen->fileActions()->rotate(screen->state()->files().first(),
                                                 JpegRotation::Turn::Left));
    QCOMPARE(screen->notificationBar()->text(), notification);
    if (notification.isEmpty()) {
        QCOMPARE(QImageReader(path).format(), resultFormat.toLatin1());
        // The source is 30x10, so a quarter turn gives 10x30.
        QCOMPARE(QImageReader(path).size(), QSize(10, 30));
    } else {
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(original.readAll(), before); // untouched
        // The screen is new, so 0 means that no preview reload was requested for a picture that
        // did not change.
        QCOMPARE(screen->state()->previewRevision(), 0);
    }
    // isVisibleTo asks whether the button would show if the bar did, so the result does not depend
    // on the window being visible.
    if (name == "c.jpg")
        QVERIFY(!screen->notificationBar()->closeButton()->isVisibleTo(screen->notificationBar()));
}

void HomeScreenTest::startsAtAGivenFileSelected()
{
    // A stored folder that differs from the requested one shows that the arguments of initState
    // win over the preference.
    preferencesService().setLastFolder(QDir::tempPath()); // not this one
    HomeScreen *screen = makeScreen();
    touch(QStringLiteral("a.txt"));
    const QString b = touch(QStringLiteral("b.txt"));
    screen->initState(m_dir->path(), b);
    QTRY_COMPARE(screen->state()->selectedPaths(), QStringList{b});
    QCOMPARE(screen->state()->currentPath(), m_dir->path());
    // The keyboard cursor has to follow the selection, or the first arrow key would start from
    // another row. b.txt is second by name, so its row is 1.
    QCOMPARE(screen->fileList()->cursorRow(), 1);
}

void HomeScreenTest::keyboardWorksTheScreen()
{
    HomeScreen *screen = makeScreen();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("album")));
    touch(QStringLiteral("album/inside.txt"));
    const QString doomed = touch(QStringLiteral("doomed.txt"));
    navigate(m_dir->path());
    FileTableView *table = screen->fileList()->table();
    table->setFocus();

    // Delete asks first, then moves the file at the cursor to the Trash.
    QTest::keyClick(table, Qt::Key_End);
    QCOMPARE(screen->state()->selectedPaths(), QStringList{doomed});
    QString asked;
    QTimer answer;
    // The key press below does not return while the message box is open, so the answer has to come
    // from a timer running inside the box's event loop. It fires every 20 ms until the active
    // modal widget is a message box.
    connect(&answer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stops before clicking, so that a later tick cannot answer a second time; the text is
        // read while the box still exists.
        answer.stop();
        asked = box->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == QStringLiteral("Move to Trash"))
                button->click();
        }
    });
    answer.start(20);
    QTest::keyClick(table, Qt::Key_Delete);
    // Already filled when keyClick returns, because the box was opened and answered inside that
    // call.
    QCOMPARE(asked, QStringLiteral("Move \"doomed.txt\" to the Trash?"));
    QTRY_VERIFY(!QFileInfo::exists(doomed));
    QTRY_COMPARE(screen->state()->files().size(), 1);

    // Enter goes into a folder, Backspace comes back out.
    QTest::keyClick(table, Qt::Key_Home);
    // Home put the cursor on row 0, which is the album, the one entry left.
    QTest::keyClick(table, Qt::Key_Return);
    QTRY_COMPARE(screen->state()->currentPath(), m_dir->filePath(QStringLiteral("album")));
    QTRY_COMPARE(screen->state()->files().size(), 1);
    QTest::keyClick(table, Qt::Key_Backspace);
    QTRY_COMPARE(screen->state()->currentPath(), m_dir->path());
}

// While a folder lists, the list is hidden: the keyboard must not pass to the next
// control (where typing would land in a field), and comes back to the list.
void HomeScreenTest::keyboardWaitsWhileAFolderLists()
{
    HomeScreen *screen = makeScreen();
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("album")));
    touch(QStringLiteral("album/inside.txt"));
    navigate(m_dir->path());
    HeldListings held; // the test lets the listing finish once it has looked
    // Installed after the first navigation, which has to finish normally. The lister refers to the
    // local held, so held must outlive every listing started through it.
    screen->state()->setLister([&held](QString path) { return held.list(path); });
    FileTableView *table = screen->fileList()->table();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Home);
    QTest::keyClick(table, Qt::Key_Return);
    QVERIFY(screen->state()->isLoading());
    // focusWidget() on the screen names the child holding its focus even when the window is not
    // active, so the test does not depend on the desktop's focus.
    QWidget *waiting = screen->focusWidget();
    QVERIFY(waiting && waiting->isVisible());
    // The focus has to rest on the waiting view, recognised by its progress bar, and not on a
    // toolbar or panel control.
    QVERIFY(waiting->findChild<QProgressBar *>());

    held.release(m_dir->filePath(QStringLiteral("album")));
    QTRY_COMPARE(screen->state()->currentPath(), m_dir->filePath(QStringLiteral("album")));
    // Polled separately from the path, since the focus may return to the table a little later than
    // the new path is set.
    QTRY_COMPARE(screen->focusWidget(), table);
}


void HomeScreenTest::datePanelAndFlowAreWired()
{
    // Starts with an empty stored list, so the count of 1 below comes from addBucket alone.
    preferencesService().setDateBuckets(QStringLiteral("[]"));
    preferencesService().setPrependDate(true);
    HomeScreen *screen = makeScreen();
    QVERIFY(qobject_cast<DateBucketPanel *>(screen->datePanel()));
    const QString photo = touch(QStringLiteral("beach.txt"));
    navigate(m_dir->path());
    screen->state()->loadBuckets();

    const DateBucket bucket = *DateBucket::tryParse(QStringLiteral("2019-07"));
    screen->dateHandlers()->addBucket(bucket);
    QCOMPARE(screen->state()->dateBuckets().size(), 1);

    // Agrees to the preview at once; it has to be in place before the assignment starts, which
    // asks before renaming.
    screen->prompts()->setDateAssignmentAsker(
        [](QList<DateSyncPreview>) -> QCoro::Task<bool> { co_return true; });
    QCoro::Task<> applying = screen->dateHandlers()->onDateAssignment(bucket, {photo});
    QCoro::waitFor(std::move(applying));
    // The bucket names a month without a day, so the prefix is "2019-07" and the rest of the file
    // name is kept.
    const QString renamed = m_dir->filePath(QStringLiteral("2019-07 - beach.txt"));
    QVERIFY(QFileInfo::exists(renamed));
    QTRY_COMPARE(screen->state()->selectedPaths(), QStringList{renamed});
}

// A drag arriving at a widget and dropped there, as the window system delivers it.
static bool dropOn(QWidget *widget, const QPoint &point, const QMimeData *mime)
{
    // The events borrow the mime data, so the caller keeps ownership and it has to live until this
    // function returns. The enter comes first, as a widget expects it before moves.
    QDragEnterEvent enter(point, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDragMoveEvent move(point, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    // A window system does not drop where the last move was refused, so no drop event is sent
    // either and the result is false.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(point), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

// The three ways into the date flows, through the real widgets: a bucket dropped on
// a selected row, rows dropped on a bucket tile, a row dropped on another row.
void HomeScreenTest::dateDropsReachTheFlows()
{
    // One stored bucket, so the panel has a single tile for findChild to find later.
    preferencesService().setDateBuckets(QStringLiteral("[{\"year\":2019,\"month\":7}]"));
    preferencesService().setPrependDate(true);
    preferencesService().setFileDateDragEnabled(true);
    preferencesService().setFileDateDragConfirm(true);
    // An offset of 0 means that the copied dates must equal the source's exactly, as compared at
    // the end.
    preferencesService().setFileDateDragOffsetSeconds(0);
    HomeScreen *screen = makeScreen();
    screen->state()->loadBuckets();
    QCOMPARE(screen->state()->dateBuckets().size(), 1);
    const DateBucket july = screen->state()->dateBuckets().first();
    for (const char *name : {"beach.txt", "sea.txt", "town.txt"})
        QVERIFY(!touch(QString::fromLatin1(name)).isEmpty());
    navigate(m_dir->path());
    QWidget *viewport = screen->fileList()->table()->viewport();

    // Collects the number of previews in each question, so {2, 1} records two files in the first
    // drop and one in the second.
    QList<int> previewed;
    screen->prompts()->setDateAssignmentAsker(
        [&previewed](QList<DateSyncPreview> previews) -> QCoro::Task<bool> {
            previewed.append(int(previews.size()));
            co_return true;
        });

    // beach and sea selected; the bucket lands on sea and takes both.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, rowPoint(0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowPoint(1));
    const std::unique_ptr<QMimeData> bucket(DateBucketMime::encode(july));
    QVERIFY(dropOn(viewport, rowPoint(1), bucket.get()));
    // The drop event returns before the flow has ended, so the question and the renamed selection
    // are both polled.
    QTRY_COMPARE(previewed, QList<int>{2});
    const QString beach = m_dir->filePath(QStringLiteral("2019-07 - beach.txt"));
    const QString sea = m_dir->filePath(QStringLiteral("2019-07 - sea.txt"));
    QTRY_COMPARE(screen->state()->selectedPaths(), (QStringList{beach, sea}));

    // town's row dragged onto the bucket tile.
    auto *tile = screen->datePanel()->findChild<BucketTile *>();
    QVERIFY(tile);
    const QString town = m_dir->filePath(QStringLiteral("town.txt"));
    // Only town is in the data, so one file is renamed although two others are still selected.
    const std::unique_ptr<QMimeData> row(FilePathsMime::encode({town}));
    QVERIFY(dropOn(tile, QPoint(5, 5), row.get()));
    QTRY_COMPARE(previewed, (QList<int>{2, 1}));
    const QString datedTown = m_dir->filePath(QStringLiteral("2019-07 - town.txt"));
    QTRY_COMPARE(screen->state()->selectedPaths(), QStringList{datedTown});

    // A file dropped on another copies its dates and full-date prefix.
    const QDateTime created(QDate(2018, 3, 9), QTime(8, 30));
    const QDateTime modified(QDate(2018, 3, 10), QTime(9, 0));
    // The dates are changed behind the screen's back, so the folder is listed again below before
    // the copy relies on them.
    QVERIFY(HostFixture::call(QStringLiteral("setFileDates"),
                              QVariantMap{{"path", beach},
                                          {"created", double(created.toMSecsSinceEpoch())},
                                          {"modified", double(modified.toMSecsSinceEpoch())}})
                .isSuccess());
    navigate(m_dir->path());
    std::optional<FileDateCopyPlan> asked;
    screen->prompts()->setFileDateCopyAsker(
        [&asked](FileDateCopyPlan plan) -> QCoro::Task<bool> {
            asked = plan;
            co_return true;
        });
    const std::unique_ptr<QMimeData> source(FilePathsMime::encode({beach}));
    // Renaming has changed the sort order, so rows are looked up by path; the numbers used for the
    // first clicks no longer hold.
    const int seaRow = int(screen->fileList()->model()->sortedPaths().indexOf(sea));
    QVERIFY(!dropOn(viewport, rowPoint(int(screen->fileList()->model()->sortedPaths().indexOf(beach))),
                    source.get())); // not onto itself
    QVERIFY(dropOn(viewport, rowPoint(seaRow), source.get()));
    // The prefix comes from the created date, the 9th, and not from the modified date, the 10th.
    // It replaces the "2019-07" that was there and is not put in front of it.
    const QString copied = m_dir->filePath(QStringLiteral("2018-03-09 - sea.txt"));
    QTRY_COMPARE(screen->state()->selectedPaths(), QStringList{copied});
    QVERIFY(asked);
    // The plan names the file that was dropped on, under its path before the rename.
    QCOMPARE(asked->target().path(), sea);
    const QVariantMap dates = fileDates(copied);
    QCOMPARE(qint64(dates.value("created").toDouble()), created.toMSecsSinceEpoch());
    QCOMPARE(qint64(dates.value("modified").toDouble()), modified.toMSecsSinceEpoch());
}

} // namespace tarvik_tests::home_screen_test

// As the class is declared in this .cpp file, the .moc include has to follow it for Qt Test to
// find the slots.
TARVIK_TEST_MAIN(tarvik_tests::home_screen_test::HomeScreenTest)
#include "home_screen_test.moc"
