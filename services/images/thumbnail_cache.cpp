#include "services/images/thumbnail_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace tarvik {

namespace {

const QString uriKey = QStringLiteral("Thumb::URI");
const QString mtimeKey = QStringLiteral("Thumb::MTime");
const QString sizeKey = QStringLiteral("Thumb::Size");
const QString widthKey = QStringLiteral("Thumb::Image::Width");
const QString heightKey = QStringLiteral("Thumb::Image::Height");

const char *folderName(int size)
{
    return size <= 128 ? "normal" : size <= 256 ? "large" : "x-large";
}

// Entries state whole numbers; anything else states nothing.
std::optional<qint64> number(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Whether the entry's keys name this very file as it is now. Thumb::Size is
// optional, but checked when present. (Read from the decoded image: the reader's
// own text() splits keys at their first colon.)
bool describes(const QImage &entry, const ThumbnailCache::Source &source)
{
    if (entry.text(uriKey) != source.uri || number(entry.text(mtimeKey)) != source.mtime)
        return false;
    const QString size = entry.text(sizeKey);
    return size.isEmpty() || number(size) == source.size;
}

// The entry at `path` when it is a whole PNG; null otherwise.
QImage readEntry(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setDecideFormatFromContent(true);
    QImage image;
    if (reader.format() != "png" || !reader.read(&image))
        return {};
    return image;
}

// The store's folders are private to the user; an existing one is left as it is.
bool makeFolder(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) == 0)
        return true;
    return QFileInfo(path).isDir();
}

} // namespace

ThumbnailCache::ThumbnailCache(QString root) : m_root(std::move(root))
{
    if (!m_root.isEmpty())
        m_root = QDir::cleanPath(QDir(m_root).absolutePath());
}

QString ThumbnailCache::defaultRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/thumbnails");
}

QString ThumbnailCache::folderFor(int size) const
{
    return m_root + QLatin1Char('/') + QLatin1String(folderName(size));
}

QString ThumbnailCache::failureFolder() const
{
    return m_root + QStringLiteral("/fail/tarvik-" TARVIK_VERSION);
}

QString ThumbnailCache::uriOf(const QString &absolutePath)
{
    // Escaped as GLib escapes it, which the file managers that share the store
    // use: the bytes of the name, with only these and the unreserved kept.
    return QStringLiteral("file://")
        + QString::fromLatin1(QFile::encodeName(absolutePath).toPercentEncoding("/!$&'()*+,:=@"));
}

QString ThumbnailCache::entryName(const QString &uri)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex())
        + QStringLiteral(".png");
}

std::optional<ThumbnailCache::Source> ThumbnailCache::describe(const QString &path) const
{
    if (m_root.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    // Thumbnails of thumbnails would feed on themselves.
    if (absolute.startsWith(m_root + QLatin1Char('/')) || !info.isFile() || !info.isReadable())
        return std::nullopt;
    return Source{uriOf(absolute), info.lastModified().toSecsSinceEpoch(), info.size()};
}

ThumbnailCache::Lookup ThumbnailCache::find(const Source &source, int minSide) const
{
    const QString name = entryName(source.uri);
    for (const int size : sizes) {
        const QImage image = readEntry(folderFor(size) + QLatin1Char('/') + name);
        if (image.isNull() || !describes(image, source))
            continue;
        const QSize picture(number(image.text(widthKey)).value_or(0),
                            number(image.text(heightKey)).value_or(0));
        // The store never enlarges: a thumbnail smaller than its folder holds the
        // picture at full size, and no folder has a larger one.
        const int longSide = std::max(image.width(), image.height());
        const bool fullSize = longSide < size
                              || (!picture.isEmpty() && longSide >= std::max(picture.width(),
                                                                            picture.height()));
        if (std::min(image.width(), image.height()) >= minSide || fullSize)
            return {image, false};
    }
    const QImage failure = readEntry(failureFolder() + QLatin1Char('/') + name);
    return {QImage(), !failure.isNull() && describes(failure, source)};
}

int ThumbnailCache::sizeFor(QSize picture, int minSide)
{
    if (picture.isEmpty())
        return 0;
    const double shortSide = std::min(picture.width(), picture.height());
    const double longSide = std::max(picture.width(), picture.height());
    for (const int size : sizes) {
        if (longSide <= size || shortSide * size / longSide >= minSide)
            return size;
    }
    return 0;
}

bool ThumbnailCache::write(const QString &folder, const QString &name, QImage image) const
{
    // Written whole beside its place and renamed there, so that a reader never sees
    // half an entry; a stale entry under the name is replaced.
    QTemporaryFile temporary(folder + QLatin1Char('/') + name + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) // mode 0600
        return false;
    QImageWriter writer(&temporary, "png");
    writer.setQuality(70); // light compression: a thumbnail is written once, read often
    if (!writer.write(image) || !temporary.flush())
        return false;
    const QByteArray from = QFile::encodeName(temporary.fileName());
    const QByteArray to = QFile::encodeName(folder + QLatin1Char('/') + name);
    if (std::rename(from.constData(), to.constData()) != 0)
        return false;
    temporary.setAutoRemove(false);
    return true;
}

bool ThumbnailCache::store(const Source &source, int folderSize, const QImage &thumbnail,
                           QSize picture) const
{
    if (m_root.isEmpty() || thumbnail.isNull())
        return false;
    const QString folder = folderFor(folderSize);
    if (!QDir().mkpath(QFileInfo(m_root).path()) || !makeFolder(m_root) || !makeFolder(folder))
        return false;
    QImage image = thumbnail;
    image.setText(uriKey, source.uri);
    image.setText(mtimeKey, QString::number(source.mtime));
    image.setText(sizeKey, QString::number(source.size));
    if (picture.isValid()) {
        image.setText(widthKey, QString::number(picture.width()));
        image.setText(heightKey, QString::number(picture.height()));
    }
    image.setText(QStringLiteral("Software"), QStringLiteral("Tarvik " TARVIK_VERSION));
    return write(folder, entryName(source.uri), image);
}

bool ThumbnailCache::storeFailure(const Source &source) const
{
    if (m_root.isEmpty())
        return false;
    const QString folder = failureFolder();
    if (!QDir().mkpath(QFileInfo(m_root).path()) || !makeFolder(m_root)
        || !makeFolder(m_root + QStringLiteral("/fail")) || !makeFolder(folder))
        return false;
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    mark.setText(uriKey, source.uri);
    mark.setText(mtimeKey, QString::number(source.mtime));
    mark.setText(sizeKey, QString::number(source.size));
    mark.setText(QStringLiteral("Software"), QStringLiteral("Tarvik " TARVIK_VERSION));
    return write(folder, entryName(source.uri), mark);
}

void ThumbnailCache::forget(const QString &path) const
{
    if (m_root.isEmpty())
        return;
    const QString name =
        entryName(uriOf(QDir::cleanPath(QFileInfo(path).absoluteFilePath())));
    for (const int size : sizes)
        QFile::remove(folderFor(size) + QLatin1Char('/') + name);
    QFile::remove(failureFolder() + QLatin1Char('/') + name);
}

} // namespace tarvik
