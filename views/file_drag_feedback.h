#pragma once

#include <QPixmap>
#include <QString>

namespace tarvik {

// The image under the pointer while files are dragged from the list.
class FileDragFeedback
{
public:
    explicit FileDragFeedback(int count) : m_count(count) {}

    QString text() const;
    QPixmap pixmap(qreal devicePixelRatio = 1) const;

private:
    int m_count;
};

} // namespace tarvik
