#pragma once

#include <QColor>
#include <QPixmap>

namespace tarvik {

// The small drawn icons of the place views: a location pin (crossed out for "no
// position"), the crosshair of "From selected file" and the search magnifier.
namespace PlaceIcons {

QPixmap pin(const QColor &colour, int edge, qreal devicePixelRatio, bool crossedOut = false);
QPixmap crosshair(const QColor &colour, int edge, qreal devicePixelRatio);
QPixmap magnifier(const QColor &colour, int edge, qreal devicePixelRatio);

} // namespace PlaceIcons

} // namespace tarvik
