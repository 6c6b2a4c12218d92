#pragma once

#include "models/file_item.h"

#include <QImage>
#include <QRect>

class QPainter;

namespace tarvik {

// Draws a file row's thumbnail: the picture the loader decoded, or an icon.
class ThumbnailPainter
{
public:
    // Centred in `cell`: `thumbnail` (edge × edge points, from ThumbnailLoader) when
    // it is not null; otherwise a blue-grey folder icon for folders, or a grey file
    // icon (an image icon for the image extensions, a document icon for the rest),
    // 0.85·edge in size.
    static void paint(QPainter &painter, const QRect &cell, const FileItem &item,
                      const QImage &thumbnail, int edge);
};

} // namespace tarvik
