#pragma once

#include "services/operations/track_builder.h"

#include <QXmlStreamReader>

namespace tarvik {

// The fixes of a KML file: gx:Track (its <when> times paired in order with its
// <gx:coord> positions), Placemarks with a Point and a TimeStamp (or the start
// of a TimeSpan), and the coordinates of lines, which have no times and are
// only drawn. Reads as the stream goes.
class KmlTrackReader
{
public:
    // `xml` stands on the root element. Leaves errors of the XML in `xml`.
    static void read(QXmlStreamReader &xml, TrackBuilder &builder);
};

} // namespace tarvik
