#include "services/operations/gpx_track_reader.h"

#include "services/operations/track_input_limits.h"

namespace tarvik {

namespace {

bool isPoint(QStringView name)
{
    return name == u"trkpt" || name == u"rtept" || name == u"wpt";
}

// The point's elements up to its end: elevation and time; others are skipped.
void readPoint(QXmlStreamReader &xml, TrackBuilder &builder)
{
    bool latOk = false;
    bool lonOk = false;
    TrackFix fix;
    fix.latitude = xml.attributes().value(QLatin1String("lat")).trimmed().toDouble(&latOk);
    fix.longitude = xml.attributes().value(QLatin1String("lon")).trimmed().toDouble(&lonOk);
    bool timeOk = true;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"ele") {
            bool ok = false;
            const QString text = xml.readElementText();
            const double elevation = text.size() <= trackLimits::maxNumberChars
                ? text.trimmed().toDouble(&ok) : 0.0;
            if (ok)
                fix.altitude = elevation;
        } else if (xml.name() == u"time") {
            const std::optional<qint64> time = TrackBuilder::parseTime(xml.readElementText());
            if (time)
                fix.msecs = *time;
            else
                timeOk = false;
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError())
        return;
    // A time that is there but unreadable would make a fix to draw of one to match.
    if (!latOk || !lonOk || !timeOk)
        builder.addUnreadable();
    else
        builder.add(fix);
}

} // namespace

void GpxTrackReader::read(QXmlStreamReader &xml, TrackBuilder &builder)
{
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && isPoint(xml.name()))
            readPoint(xml, builder);
    }
}

} // namespace tarvik
