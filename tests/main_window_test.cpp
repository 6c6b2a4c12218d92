/*
 * Checks that the main window fits the screen on first launch and that its frame passes from one
 * window object to the next through an ini file. Each test points MainWindow at a settings file in
 * its own temporary directory, so no test sees a frame saved by another. Closing a window or
 * calling saveFrame writes the frame, and constructing the next window on the same file reads it
 * back.
 */
#include "host/desktop/main_window.h"
#include "support/test_main.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::main_window_test {

using namespace tarvik;

class MainWindowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstLaunchFitsTheScreen()
    {
        QTemporaryDir dir;
        MainWindow window(dir.filePath(QStringLiteral("Tarvik.conf")));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(window.geometry()));
        QCOMPARE(window.windowTitle(), QStringLiteral("Tarvik"));
    }

    void movedAndResizedWindowReopensWhereItWas()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("Tarvik.conf"));
        const QRect left(QPoint(40, 30), QSize(700, 480));
        {
            MainWindow first(settings);
            first.show();
            QVERIFY(QTest::qWaitForWindowExposed(&first));
            first.setGeometry(left);
            // Window systems may apply a new geometry late, so this polls instead of comparing
            // once; closing earlier could save the old frame.
            QTRY_COMPARE(first.geometry(), left);
            QVERIFY(first.close());
        }
        QVERIFY(QSettings(settings, QSettings::IniFormat).contains(QStringLiteral("TarvikMainWindow")));
        MainWindow second(settings);
        // Compared before and after show(): construction alone must restore the frame, and showing
        // must not shift it.
        QCOMPARE(second.geometry(), left);
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(second.geometry(), left);
    }

    void frameFromAScreenThatIsGoneComesBackOnScreen()
    {
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("Tarvik.conf"));
        {
            MainWindow elsewhere(settings);
            elsewhere.setGeometry(QRect(QPoint(6000, 4000), QSize(500, 400)));
            elsewhere.saveFrame();
        }
        MainWindow back(settings);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Touching the screen is enough here; the window need not lie wholly inside it.
        QVERIFY2(screen.intersects(back.geometry()), qPrintable(QStringLiteral("%1,%2")
                     .arg(back.geometry().x()).arg(back.geometry().y())));
    }
};

} // namespace tarvik_tests::main_window_test

TARVIK_TEST_MAIN(tarvik_tests::main_window_test::MainWindowTest)
#include "main_window_test.moc"
