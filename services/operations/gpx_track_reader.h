#pragma once

#include "services/operations/track_builder.h"

#include <QXmlStreamReader>

namespace tarvik {

// The points of a GPX file (1.0 and 1.1: the same elements in two namespaces):
// track points, route points and waypoints, each with its elevation and time
// when it has them. Reads as the stream goes, so a file of any size needs the
// memory of its fixes alone.
class GpxTrackReader
{
public:
    // `xml` stands on the root element. Leaves errors of the XML in `xml`.
    static void read(QXmlStreamReader &xml, TrackBuilder &builder);
};

} // namespace tarvik
