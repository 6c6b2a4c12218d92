#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

namespace tarvik {

// Decodes whole photos to look at (fitted inside a box, never enlarged) off the
// UI thread, and keeps the last few.
class PhotoLoader : public QObject
{
    Q_OBJECT
public:
    explicit PhotoLoader(QSize box, QObject *parent = nullptr);

    // The decoded photo, or a null image while it loads (photoReady follows) or
    // when the file cannot be shown.
    QImage photo(const QString &path);

Q_SIGNALS:
    void photoReady(const QString &path);

private:
    QSize m_box;
    QHash<QString, QImage> m_done; // null images for files that did not decode
    QSet<QString> m_loading;
};

} // namespace tarvik
