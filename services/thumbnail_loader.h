#pragma once

#include "models/file_item.h"

#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

// Decodes row thumbnails off the UI thread (PDF first pages through the host) and
// keeps them by path, size and modification time. The file list asks for what it
// paints; rows that scrolled away are dropped from the queue.
class ThumbnailLoader : public QObject
{
    Q_OBJECT
public:
    explicit ThumbnailLoader(QObject *parent = nullptr);
    ~ThumbnailLoader() override;

    // The cached thumbnail, or a null image while it loads (thumbnailReady follows)
    // or when the file has none (not previewable, or it does not decode).
    QImage thumbnail(const FileItem &item, int edge);

    // Requests for paths outside `visible` are abandoned.
    void keepOnly(const QSet<QString> &visible);

    // Empties every decoded image, so the next request decodes afresh.
    void clear();

Q_SIGNALS:
    void thumbnailReady(const QString &path);
};
