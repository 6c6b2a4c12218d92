/*
 * Creates, changes and inspects the files that tests work on. Images are drawn in memory and saved
 * through Qt, or passed on to heif-enc by way of a PNG, while metadata goes through the shared
 * exiftool session. Times are set and read with system calls to keep full nanoseconds. Failures
 * come back as false, -1 or an empty value, so a test has to check them itself.
 */
#include "support/fixture_files.h"

#include "support/exiftool_session.h"

#include "services/writes/journal_file_probe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>

using namespace tarvik;

QByteArray FixtureFiles::read(const QString &path)
{
    QFile file(path);
    // An empty file and one that cannot be opened give the same empty result.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FixtureFiles::write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Opening for writing empties an existing file first, and a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString FixtureFiles::makeJpeg(const QString &dir, const QString &name, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QPainter painter(&image);
    // Paints the top left quarter: 48 by 32 pixels of the default 96 by 64.
    painter.fillRect(QRect(QPoint(0, 0), size / 2), Qt::yellow);
    // The painter has to let go of the image before it is saved.
    painter.end();
    const QString path = QDir(dir).filePath(name);
    return image.save(path, "JPEG", 90) ? path : QString();
}

QString FixtureFiles::makePng(const QString &dir, const QString &name, QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QDir(dir).filePath(name);
    return image.save(path, "PNG") ? path : QString();
}

bool FixtureFiles::exiftool(const QString &path, const QStringList &arguments)
{
    // "-overwrite_original" stops exiftool from leaving a backup copy beside the file, which would
    // appear in the folder's listing.
    const ExiftoolSession::Result result = ExiftoolSession::run(
        QStringList{QStringLiteral("-q"), QStringLiteral("-overwrite_original")} + arguments
        + QStringList{path});
    return result.finished && result.status == 0;
}

QByteArray FixtureFiles::exiftoolOutput(const QStringList &arguments)
{
    // Returns what was printed whatever the exit status was.
    return ExiftoolSession::run(arguments).output;
}

FileItem FixtureFiles::itemAt(const QString &path)
{
    const QFileInfo info(path);
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    return FileItem(info.absoluteFilePath(), info.fileName(), info.size(), created,
                    info.lastModified(), info.isDir());
}

bool FixtureFiles::haveHeifEnc()
{
    return !QStandardPaths::findExecutable(QStringLiteral("heif-enc")).isEmpty();
}

bool FixtureFiles::writeHeic(const QString &path, const QImage &image,
                             const QStringList &options)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("heif-enc"));
    const QString png = path + QStringLiteral(".source.png");
    if (tool.isEmpty() || !image.save(png, "PNG"))
        return false;
    QProcess process;
    process.start(tool, QStringList{QStringLiteral("-q"), QStringLiteral("90")} + options
                            + QStringList{png, QStringLiteral("-o"), path});
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
                    && process.exitCode() == 0;
    // Removed whether or not the encoding worked, so that the folder is left without the
    // intermediate PNG.
    QFile::remove(png);
    return ok;
}

bool FixtureFiles::setModified(const QString &path, qint64 seconds, long nanoseconds)
{
    struct timespec times[2] {};
    // The first entry is the access time, which UTIME_OMIT leaves as it is; only the second, the
    // modified time, is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = nanoseconds;
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

qint64 FixtureFiles::modifiedNs(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // 5 seconds and 7 nanoseconds give 5000000007. The seconds are widened to 64 bits before
    // multiplying.
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

QMap<QString, QString> FixtureFiles::snapshot(const QString &folder, bool withTimes)
{
    QMap<QString, QString> result;
    // The filter leaves out subfolders and hidden files, so changes to those do not show in a
    // snapshot.
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files, QDir::Name)) {
        JournalFileState state;
        JournalFileProbe::probeWithDigest(file.absoluteFilePath(), state);
        // A file without a known modified time gets -1, so each entry keeps the form of digest,
        // blank, time.
        const QString time = QStringLiteral(" %1").arg(state.modifiedNs.value_or(-1));
        result.insert(file.fileName(), withTimes ? state.hash + time : state.hash);
    }
    return result;
}
