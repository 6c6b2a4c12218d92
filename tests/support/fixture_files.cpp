#include "support/fixture_files.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

QByteArray FixtureFiles::read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool FixtureFiles::write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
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
    QFile::remove(png);
    return ok;
}
