#pragma once

#include <QMetaType>
#include <QtGlobal>

namespace tarvik {

// One EXIF rational: a numerator over a denominator.
struct GpsRational
{
    qint64 numerator = 0;
    qint64 denominator = 1;

    bool operator==(const GpsRational &other) const = default;
};

} // namespace tarvik

Q_DECLARE_METATYPE(tarvik::GpsRational)
