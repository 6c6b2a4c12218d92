/*
 * Writes a table of crafted files into a temporary folder, runs the built command once over all of
 * them with `info --json`, then inspects its output and the folder. The table drives each stage:
 * its names become the arguments, its order is the expected order of the output lines, and its
 * bytes are compared with what is on disk after the run. A second temporary folder is passed as
 * the command's configuration folder.
 */
#include "hostile_files.h"
#include "support/cli_run.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tarvik_tests::cli_hostile_files_test {

using namespace tarvik;

using namespace HostileFiles;

// `tarvik-cli info` over a folder of crafted files: it answers for every file,
// with no capture date, position or caption, and leaves each byte where it was.
class CliHostileFilesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QTemporaryDir m_config;

private slots:
    void infoAnswersForEveryFileAndChangesNothing()
    {
        QVERIFY(m_dir.isValid() && m_config.isValid());
        const QList<std::pair<QString, QByteArray>> files = {
            {QStringLiteral("movie.jpg"), loopingQuickTime()},
            {QStringLiteral("movie.heic"), loopingQuickTime("heic")},
            {QStringLiteral("short.jpg"), app1PastEnd()},
            {QStringLiteral("loop.jpg"), selfReferencingIfd()},
            {QStringLiteral("bomb.png"), hugePng()},
            {QStringLiteral("broken.pdf"), garbageXrefPdf()},
            {QStringLiteral("cut.heic"), truncatedHeif()},
            {QStringLiteral("empty.jpg"), QByteArray()},
        };
        QStringList arguments{QStringLiteral("info"), QStringLiteral("--json")};
        for (const auto &[name, bytes] : files) {
            QFile file(m_dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
            arguments.append(name);
        }

        const CliRun run = CliRun::start(QStringLiteral(TARVIK_CLI), m_dir.path(),
                                         m_config.path(), arguments, {}, 120000);
        QCOMPARE(run.exitCode, 0);

        // The trim drops the last newline, which would otherwise split off an empty extra line and
        // upset the count.
        const QList<QByteArray> lines = run.out.trimmed().split('\n');
        QCOMPARE(lines.size(), files.size());
        for (int i = 0; i < files.size(); ++i) {
            const QJsonObject object = QJsonDocument::fromJson(lines.at(i)).object();
            QCOMPARE(object.value(QStringLiteral("path")).toString(),
                     m_dir.filePath(files.at(i).first));
            // A missing key reads as undefined, not null, so each of these keys must be present
            // and hold an explicit null.
            for (const char *key : {"exifDate", "gps", "title", "caption", "description"})
                QVERIFY2(object.value(QLatin1String(key)).isNull(), key);
        }
        for (const auto &[name, bytes] : files) {
            QFile file(m_dir.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), bytes);
        }
        // Hidden files are counted too, so a dot-file left beside the photos fails the test.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), files.size());
    }
};

} // namespace tarvik_tests::cli_hostile_files_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::cli_hostile_files_test::CliHostileFilesTest)
#include "cli_hostile_files_test.moc"

