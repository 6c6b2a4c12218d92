#pragma once

#include <QColor>
#include <QRect>

class QPainter;

namespace tarvik {

// Small icons drawn with the painter, so rows look the same whatever icon theme
// the desktop has (or none, as on a bare X server).
namespace RowIcons {

enum Kind { Folder, Image, Document };

void paint(QPainter *painter, const QRect &rect, Kind kind);
void paintWarning(QPainter *painter, const QRect &rect, const QColor &colour);

} // namespace RowIcons

} // namespace tarvik
