/*
 * Walks a KML stream once and hands each position it finds to the track builder. It keeps the
 * names of the open elements, because the same element means different things under different
 * parents. Positions of lines go to the builder at once, those of a gx:Track are paired with the
 * times listed before them, and a Placemark's point waits until the Placemark closes. Tuples that
 * cannot be parsed are reported to the builder as unreadable.
 */
#include "services/operations/kml_track_reader.h"

#include <QList>
#include <QString>

#include <deque>

namespace tarvik {

namespace {

// "lon,lat[,alt]" (KML's order) or gx:coord's "lon lat [alt]".
std::optional<TrackFix> parseTuple(QStringView text, QChar separator)
{
    // Longitude comes first: "13.4,52.5,34" is longitude 13.4, latitude 52.5 and altitude 34.
    // Empty parts are skipped, so a trailing comma does no harm.
    const QList<QStringView> parts = text.trimmed().split(separator, Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    bool lonOk = false;
    bool latOk = false;
    TrackFix fix;
    fix.longitude = parts[0].toDouble(&lonOk);
    fix.latitude = parts[1].toDouble(&latOk);
    if (!lonOk || !latOk)
        return std::nullopt;
    // An altitude that is there but not a number rejects the whole tuple, not just the altitude.
    if (parts.size() == 3) {
        bool ok = false;
        const double altitude = parts[2].toDouble(&ok);
        if (!ok)
            return std::nullopt;
        fix.altitude = altitude;
    }
    return fix;
}

// Holds the state of one pass over a document. The reader and the builder are kept as references
// and must outlive it.
class KmlWalk
{
public:
    KmlWalk(QXmlStreamReader &xml, TrackBuilder &builder) : m_xml(xml), m_builder(builder) {}

    void run()
    {
        // atEnd is also true after an XML error, so a broken document ends the loop and the error
        // stays in the reader.
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                start();
            else if (token == QXmlStreamReader::EndElement)
                end();
        }
    }

private:
    // The current element is the last on the path, so its parent is the one before it. The view
    // points into `m_path` and is good only until the path changes.
    QStringView parent() const
    {
        return m_path.size() >= 2 ? QStringView(m_path[m_path.size() - 2]) : QStringView();
    }

    void start()
    {
        m_path.append(m_xml.name().toString());
        // Copies: reading an element's text takes it off the path.
        const QString name = m_path.last();
        const QString up = parent().toString();
        if (name == QLatin1String("Placemark")) {
            m_point.reset();
            m_placemarkTime.reset();
        } else if (name == QLatin1String("Track")) {
            m_whens.clear();
        } else if (name == QLatin1String("when")) {
            // The text is read whatever the parent is, which also takes the element off the path;
            // `up` was copied before that.
            const QString text = readText();
            if (up == QLatin1String("Track"))
                m_whens.push_back(TrackBuilder::parseTime(text));
            else if (up == QLatin1String("TimeStamp"))
                m_placemarkTime = TrackBuilder::parseTime(text);
        } else if (name == QLatin1String("begin") && up == QLatin1String("TimeSpan")) {
            const QString text = readText();
            // A TimeStamp already seen takes precedence over the start of a TimeSpan.
            if (!m_placemarkTime)
                m_placemarkTime = TrackBuilder::parseTime(text);
        } else if (name == QLatin1String("coord") && up == QLatin1String("Track")) {
            coord(readText());
        } else if (name == QLatin1String("coordinates")) {
            coordinates(readText());
        }
    }

    void end()
    {
        // Elements whose text was read never get here, as readElementText has consumed their end
        // tag. The path can be empty if the reader already stood inside an element when the walk
        // began.
        const QString name = m_path.isEmpty() ? QString() : m_path.takeLast();
        if (name == QLatin1String("Placemark")) {
            // The point is sent only now because its time may stand before or after it in the
            // Placemark.
            if (m_point) {
                TrackFix fix = *m_point;
                if (m_placemarkTime)
                    fix.msecs = *m_placemarkTime;
                m_builder.add(fix);
            }
            m_point.reset();
        } else if (name == QLatin1String("Track")) {
            m_whens.clear();
        }
    }

    // The element's text; readElementText leaves the reader on its end element,
    // which is the end of this element in the path too.
    QString readText()
    {
        // Skipping child elements keeps unexpected markup inside the text from raising an error
        // that would end the whole read.
        const QString text = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        if (!m_path.isEmpty())
            m_path.removeLast();
        return text;
    }

    // Pairs positions with times by order: the second coord takes the second `when`. Each coord
    // uses up its time even if it is itself unreadable; otherwise later positions would get the
    // time of an earlier one.
    void coord(const QString &text)
    {
        std::optional<TrackFix> fix = parseTuple(text, QLatin1Char(' '));
        std::optional<qint64> when;
        if (!m_whens.empty()) {
            when = m_whens.front();
            m_whens.pop_front();
        }
        if (!fix) {
            m_builder.addUnreadable();
            return;
        }
        if (when)
            fix->msecs = *when;
        m_builder.add(*fix);
    }

    // After the text was read the path ends at the element that held it.
    void coordinates(const QString &text)
    {
        const QStringView holder = m_path.isEmpty() ? QStringView() : QStringView(m_path.last());
        // Tuples are parted by any white space, lines and tabs included.
        const QString simple = text.simplified();
        const QList<QStringView> tuples =
            QStringView(simple).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A Point must hold exactly one tuple. It is stored rather than added, so that the end of
        // the Placemark can give it a time.
        if (holder == QLatin1String("Point")) {
            if (tuples.size() == 1)
                m_point = parseTuple(tuples.front(), QLatin1Char(','));
            if (!m_point)
                m_builder.addUnreadable();
            return;
        }
        for (const QStringView tuple : tuples) {
            const QStringView clean = tuple.trimmed();
            if (clean.isEmpty())
                continue;
            if (const std::optional<TrackFix> fix = parseTuple(clean, QLatin1Char(',')))
                m_builder.add(*fix);
            else
                m_builder.addUnreadable();
        }
    }

    QXmlStreamReader &m_xml;
    TrackBuilder &m_builder;
    // Names of the open elements, outermost first. Each start adds one, and either `end` or
    // `readText` removes it, never both.
    QList<QString> m_path;
    // A gx:Track lists all its times before its positions.
    std::deque<std::optional<qint64>> m_whens;
    // Both belong to the Placemark being read and are cleared when the next one starts, so a time
    // cannot carry over to another place.
    std::optional<TrackFix> m_point;
    std::optional<qint64> m_placemarkTime;
};

} // namespace

void KmlTrackReader::read(QXmlStreamReader &xml, TrackBuilder &builder)
{
    KmlWalk(xml, builder).run();
}

} // namespace tarvik
