// KML files through the stream reader, whatever the root element: the track
// made of what was read holds only finite fixes on the globe, the timed ones in
// order.
#include "services/operations/kml_track_reader.h"
#include "track_checks.h"

#include <QXmlStreamReader>

#include <cstdint>

using namespace tarvik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QXmlStreamReader xml(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!xml.readNextStartElement())
        return 0;
    TrackBuilder builder;
    KmlTrackReader::read(xml, builder);
    fuzz_checks::checkTrack(builder.finish());
    return 0;
}
