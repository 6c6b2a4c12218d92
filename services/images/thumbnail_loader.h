#pragma once

#include "models/file_item.h"
#include "services/images/thumbnail_cache.h"

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

namespace tarvik {

class DecodeScheduler;

// Decodes row thumbnails off the UI thread (PDF first pages through the host) and
// keeps them by path, size and modification time, in memory and in the desktop's
// shared thumbnail store. The file list asks for what it paints; rows that
// scrolled away are dropped from the queue.
class ThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    // Decoding threads; the newest request (the row the user looks at) goes first.
    static constexpr int workerCount = 2;
    // Decoded thumbnails kept, in kilobytes of pixels (a 112-point thumbnail at
    // twice its size is about 200 KB).
    static constexpr int cacheKilobytes = 64 * 1024;

    explicit ThumbnailLoader(QObject *parent = nullptr);
    // With another store (a cache without a root: none).
    explicit ThumbnailLoader(ThumbnailCache store, QObject *parent = nullptr);
    ~ThumbnailLoader() override;

    // The cached thumbnail, or a null image while it loads (thumbnailReady follows)
    // or when the file has none (neither previewable nor HEIC/HEIF, or it does not
    // decode).
    //
    // A thumbnail is `edge` × `edge` points: an image of 2·edge pixels a side with a
    // device pixel ratio of 2, the picture filling the square ("cover"), corners
    // rounded, ready to draw with QPainter::drawImage(QPoint, ...).
    QImage thumbnail(const FileItem &item, int edge);

    // Requests for paths outside `visible` are abandoned.
    void keepOnly(const QSet<QString> &visible);

    // Empties every decoded image, so the next request decodes afresh.
    void clear();
    // Drops the stored thumbnails of a file whose picture changed but whose
    // modification time was kept (a rotation); clear() then redraws it.
    void forget(const QString &path);

    // How long one decode may run before it is given up (the file then shows no
    // thumbnail, and the slot goes to the next row).
    void setStallLimit(int milliseconds);

    // The work a row's thumbnail takes, on a worker thread: exposed for benchmarks.
    static QImage decodeThumbnail(const QString &path, int edge,
                                  const ThumbnailCache &store = ThumbnailCache(QString()));

Q_SIGNALS:
    void thumbnailReady(const QString &path);

private:
    QImage pdfThumbnail(const FileItem &item, int edge);
    QString cacheKey(const FileItem &item, int edge) const;
    void decoded(const QString &key, const QString &path, const QImage &image);

    ThumbnailCache m_store;
    DecodeScheduler *m_scheduler;
    QCache<QString, QImage> m_cache;
    QSet<QString> m_failed; // keys that gave no thumbnail; not tried again
    quint64 m_generation = 0;
};

} // namespace tarvik
