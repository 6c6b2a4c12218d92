#pragma once

#include <QMetaType>
#include <QtGlobal>

// One EXIF rational: a numerator over a denominator.
struct GpsRational
{
    qint64 numerator = 0;
    qint64 denominator = 1;

    bool operator==(const GpsRational &other) const = default;
};

Q_DECLARE_METATYPE(GpsRational)
