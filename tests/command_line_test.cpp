/*
 * Checks how the window program's arguments become a request: to run, with a folder and a selected
 * file if given, to print a text, or to fail with a message. Most tests call CommandLine in this
 * process with arguments from a table, after putting the program's name in front as the first
 * argument. The last one starts the built program and looks at its exit code and both outputs. The
 * folders, the photo and the application's name and version are set up once and then left
 * unchanged, so the tests do not depend on each other's order.
 */
#include "host/command_line.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace tarvik_tests::command_line_test {

using namespace tarvik;

class CommandLineTest : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }

private Q_SLOTS:
    // Runs once, before all tests. The version rows expect "Tarvik 1.1", which comes from the name
    // and version set here.
    void initTestCase()
    {
        QCoreApplication::setApplicationName(QStringLiteral("Tarvik"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.1"));
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Holiday 2019")));
        // A folder whose name starts with a dash can only be given after "--"; one of the rows
        // below does so.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("-odd")));
        QFile photo(path(QStringLiteral("Holiday 2019/beach day.jpg")));
        // Opening for writing creates the file, and it stays empty. That is enough, since the
        // tests use its path and not its content.
        QVERIFY(photo.open(QIODevice::WriteOnly));
    }

    // Paths are given relative to the working folder ("." stands for it); "@" is
    // the working folder in the expected values.
    void opensWhatItIsGiven_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("selected");
        QTest::newRow("nothing: the last folder") << QStringList{} << "" << "";
        QTest::newRow("a folder") << QStringList{"Holiday 2019"} << "@/Holiday 2019" << "";
        QTest::newRow("a folder with a slash") << QStringList{"Holiday 2019/"}
                                               << "@/Holiday 2019" << "";
        QTest::newRow("the working folder") << QStringList{"."} << "@" << "";
        QTest::newRow("a file: its folder, the file selected")
            << QStringList{"Holiday 2019/beach day.jpg"} << "@/Holiday 2019"
            << "@/Holiday 2019/beach day.jpg";
        QTest::newRow("dots are cleaned") << QStringList{"Holiday 2019/../Holiday 2019"}
                                          << "@/Holiday 2019" << "";
        // Without the "--" the same word would be read as an option.
        QTest::newRow("a path that looks like an option, after --")
            << QStringList{"--", "-odd"} << "@/-odd" << "";
    }

    void opensWhatItIsGiven()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, folder);
        QFETCH(QString, selected);
        arguments.prepend(QStringLiteral("tarvik"));
        const CommandLine::Request request = CommandLine::parse(arguments, m_dir.path());
        QCOMPARE(int(request.action), int(CommandLine::Action::Run));
        // value_or turns a missing folder into an empty QString, so the table can hold plain text.
        // replace() changes the string it is called on, hence the copy; "@/Holiday 2019" becomes
        // the temporary folder's path followed by "/Holiday 2019".
        QCOMPARE(request.folder.value_or(QString()), QString(folder).replace('@', m_dir.path()));
        QCOMPARE(request.selectedFile.value_or(QString()),
                 QString(selected).replace('@', m_dir.path()));
    }

    void absolutePathsAndUrls()
    {
        const QString file = path(QStringLiteral("Holiday 2019/beach day.jpg"));
        for (const QString &given : {file, QUrl::fromLocalFile(file).toString()}) {
            // The working folder passed here is the root, not m_dir, so a right answer can only
            // come from the absolute path itself.
            const CommandLine::Request request =
                CommandLine::parse({QStringLiteral("tarvik"), given}, QDir::rootPath());
            QCOMPARE(request.folder.value_or(QString()), path(QStringLiteral("Holiday 2019")));
            QCOMPARE(request.selectedFile.value_or(QString()), file);
        }
        // A file URL with a host name points to another machine. It is refused, and the message
        // repeats it as given.
        const CommandLine::Request remote = CommandLine::parse(
            {QStringLiteral("tarvik"), QStringLiteral("file://server/share/x.jpg")}, m_dir.path());
        QCOMPARE(int(remote.action), int(CommandLine::Action::Fail));
        QVERIFY(remote.output.contains(QStringLiteral("file://server/share/x.jpg")));
    }

    void helpVersionAndMistakes_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("says");
        QTest::newRow("--help") << QStringList{"--help"} << int(CommandLine::Action::Print)
                                << "[FOLDER|FILE]";
        QTest::newRow("-h") << QStringList{"-h"} << int(CommandLine::Action::Print)
                            << "--version";
        // There is no "x" in the folder, so help has to be answered before the path is looked at.
        QTest::newRow("--help wins over a path") << QStringList{"x", "--help"}
                                                 << int(CommandLine::Action::Print)
                                                 << "a file opens its folder";
        QTest::newRow("--help-all") << QStringList{"--help-all"}
                                    << int(CommandLine::Action::Print) << "[FOLDER|FILE]";
        QTest::newRow("--version") << QStringList{"--version"} << int(CommandLine::Action::Print)
                                   << "Tarvik 1.1\n";
        QTest::newRow("-v") << QStringList{"-v"} << int(CommandLine::Action::Print)
                            << "Tarvik 1.1\n";
        QTest::newRow("an unknown option") << QStringList{"--frobnicate"}
                                           << int(CommandLine::Action::Fail) << "frobnicate";
        // Neither "a" nor "b" exists, yet the complaint is about their number: that is checked
        // before whether they exist.
        QTest::newRow("two paths") << QStringList{"a", "b"} << int(CommandLine::Action::Fail)
                                   << "Give one folder or file.";
        QTest::newRow("a path that does not exist") << QStringList{"gone"}
                                                    << int(CommandLine::Action::Fail)
                                                    << "No such folder or file: gone";
    }

    void helpVersionAndMistakes()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, action);
        QFETCH(QString, says);
        arguments.prepend(QStringLiteral("tarvik"));
        const CommandLine::Request request = CommandLine::parse(arguments, m_dir.path());
        QCOMPARE(int(request.action), action);
        QVERIFY2(request.output.contains(says), qPrintable(request.output));
        // No request that prints or fails may carry a folder as well.
        QVERIFY(!request.folder);
    }

    // The toolkit's options are its own, with their values, whatever the dashes.
    void toolkitOptionsLeftAside_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("none") << QStringList{"x"} << QStringList{"x"};
        // -platform takes the next argument as its value, so "xcb" must go with it; left behind,
        // it would count as a second path beside "x".
        QTest::newRow("with a value") << QStringList{"-platform", "xcb", "x"}
                                      << QStringList{"x"};
        // A value joined by "=" uses up no further argument, and -reverse takes none, so "x" right
        // after it has to stay.
        QTest::newRow("two dashes, joined value")
            << QStringList{"--style=Fusion", "-reverse", "x"} << QStringList{"x"};
        // An option the toolkit does not know is kept, so that parse() can complain about it.
        QTest::newRow("ours stay") << QStringList{"--bogus", "-display", ":1", "--help"}
                                   << QStringList{"--bogus", "--help"};
        // After "--" even "-style" is a path, so nothing is taken out.
        QTest::newRow("after --, paths") << QStringList{"--", "-style", "x"}
                                         << QStringList{"--", "-style", "x"};
    }

    void toolkitOptionsLeftAside()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, kept);
        arguments.prepend(QStringLiteral("tarvik"));
        kept.prepend(QStringLiteral("tarvik"));
        QCOMPARE(CommandLine::withoutToolkitOptions(arguments), kept);
    }

    // The program itself answers --help, --version and mistakes with no display at
    // all, where the toolkit would stop it for want of one.
    void theProgramAnswersWithoutADisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("says");
        QTest::addColumn<QString>("complains");
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage:" << "";
        // Only the name is expected: the child reports its own version, not the 1.1 set in this
        // process.
        QTest::newRow("--version") << QStringList{"--version"} << 0 << "Tarvik " << "";
        QTest::newRow("an unknown option") << QStringList{"--bogus"} << 2 << ""
                                           << "Unknown option 'bogus'.";
        // If "Fusion" were not removed along with -style, it would be left over as a path.
        QTest::newRow("beside a toolkit option") << QStringList{"-style", "Fusion", "--bogus"}
                                                 << 2 << "" << "Unknown option 'bogus'.";
        QTest::newRow("a missing folder") << QStringList{"/nonexistent/Holiday"} << 2 << ""
                                          << "No such folder or file: /nonexistent/Holiday";
    }

    void theProgramAnswersWithoutADisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, says);
        QFETCH(QString, complains);
        // The program is looked for one folder above the test's own; where it was not built, the
        // test is skipped rather than failed.
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../tarvik");
        if (!QFileInfo(program).isExecutable())
            QSKIP("the window program is not built beside the tests");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The rest of the environment is kept. With both display variables gone and the platform
        // set to xcb, which needs an X server, a program that started its window toolkit first
        // would stop there instead of answering.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program, arguments);
        // Also false if the program could not be started or is still running after 30 seconds.
        QVERIFY(process.waitForFinished(30000));
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), status);
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        QVERIFY2(output.contains(says), qPrintable(output));
        QVERIFY2(errors.contains(complains), qPrintable(errors));
        // Mistakes go to the error output alone; standard output must stay empty.
        if (!complains.isEmpty())
            QVERIFY(output.isEmpty());
    }
};

} // namespace tarvik_tests::command_line_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::command_line_test::CommandLineTest)
#include "command_line_test.moc"
