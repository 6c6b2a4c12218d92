/*
 * Converts a geographic position between the forms it is met in: typed text, display labels, EXIF
 * degree-minute-second values and JSON. Signed decimal degrees are the common form in the middle.
 * tryParse checks the ranges of latitude and longitude, whereas fromJson and the EXIF conversions
 * do not, so their results need isOnGlobe before they are relied on as real places. Equality and
 * hashing both rest on the six-decimal text, which is also what label shows.
 */
#include "models/gps_location.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace tarvik {

namespace {

std::optional<double> parseDecimal(const QString &text)
{
    // Plain ASCII decimals only: QString::toDouble alone would also take "inf" and "nan".
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(
        QStringLiteral("[+-]?(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?")));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The pattern limits the characters, not the size: "1e999" matches it but has no finite value,
    // so it is turned away here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString dmsPart(double value, QChar positive, QChar negative)
{
    // The letter carries the sign and the figures use the absolute value. Zero takes the positive
    // letter, N or E.
    const QChar letter = value >= 0 ? positive : negative;
    const double absolute = std::fabs(value);
    const double degrees = std::floor(absolute);
    const double fraction = absolute - degrees;
    const double minutes = std::floor(fraction * 60);
    // For -33.8568 the fraction .8568 times 60 is 51.408, so 51 minutes, and .408 times 60 is
    // 24.48, shown as 24.5 seconds.
    const double seconds = (fraction * 60 - minutes) * 60;
    // Stored positions may hold any number: no integer conversion that could overflow.
    return QString::number(degrees, 'f', 0) + QChar(0x00B0)
        + QStringLiteral("%1").arg(minutes, 2, 'f', 0, QLatin1Char('0')) + QChar(0x2032)
        + QString::number(seconds, 'f', 1) + QChar(0x2033) + letter;
}

// Integers are accepted as well as fractions. The type test comes first because get would throw on
// a string or null; a number written as a string counts as no number.
std::optional<double> asNumber(const nlohmann::ordered_json &value)
{
    if (!value.is_number())
        return std::nullopt;
    return value.get<double>();
}

} // namespace

QString GpsLocation::sixDecimals(double value)
{
    return QString::number(value, 'f', 6);
}

bool GpsLocation::isOnGlobe() const
{
    // Written so that NaN fails every test.
    return std::fabs(m_latitude) <= 90 && std::fabs(m_longitude) <= 180
        && (!m_altitude || std::isfinite(*m_altitude));
}

QString GpsLocation::label() const
{
    return sixDecimals(m_latitude) + QStringLiteral(", ") + sixDecimals(m_longitude);
}

QString GpsLocation::dmsLabel() const
{
    return dmsPart(m_latitude, QLatin1Char('N'), QLatin1Char('S')) + QStringLiteral(", ")
        + dmsPart(m_longitude, QLatin1Char('E'), QLatin1Char('W'));
}

std::optional<GpsLocation> GpsLocation::tryParse(const QString &text)
{
    QStringList pieces = text.split(QLatin1Char(','));
    // The comma only separates: a decimal comma as in "48,85, 2,29" makes four pieces and is
    // refused. A trailing comma leaves an empty third piece, which fails as an altitude below.
    if (pieces.size() != 2 && pieces.size() != 3)
        return std::nullopt;
    for (QString &piece : pieces)
        piece = piece.trimmed();
    const std::optional<double> latitude = parseDecimal(pieces[0]);
    const std::optional<double> longitude = parseDecimal(pieces[1]);
    if (!latitude || !longitude)
        return std::nullopt;
    if (*latitude < -90 || *latitude > 90 || *longitude < -180 || *longitude > 180)
        return std::nullopt;
    std::optional<double> altitude;
    // A malformed altitude refuses the whole text instead of being dropped. It has no range limit
    // beyond being finite.
    if (pieces.size() == 3) {
        altitude = parseDecimal(pieces[2]);
        if (!altitude)
            return std::nullopt;
    }
    return GpsLocation(*latitude, *longitude, altitude);
}

double GpsLocation::rationalToDouble(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<GpsRational>()) {
        const auto r = value.value<GpsRational>();
        // Any numerator over zero gives 0, which keeps infinity and NaN out of the sums in
        // dmsRationalsToDecimal.
        if (r.denominator == 0)
            return 0;
        return double(r.numerator) / double(r.denominator);
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        break;
    }
    // Unreadable text also becomes 0, so a caller cannot tell it from a true zero.
    return parseDecimal(value.toString().trimmed()).value_or(0);
}

double GpsLocation::dmsRationalsToDecimal(const QVariantList &values, const QString &ref)
{
    if (values.size() < 3)
        return 0;
    // 33, 51 and 24.48 give 33 + 0.85 + 0.0068 = 33.8568, or -33.8568 with the reference "S". The
    // reference must match exactly; any other text, an empty one included, leaves the sum as it
    // is.
    const double decimal = rationalToDouble(values[0]) + rationalToDouble(values[1]) / 60
        + rationalToDouble(values[2]) / 3600;
    if (ref == u"S" || ref == u"W")
        return -decimal;
    return decimal;
}

// The sign is lost here, so the caller must keep the hemisphere separately as the reference
// dmsRationalsToDecimal takes. The value must be finite and small enough for qint64, since the
// parts are cast. 33.8568 gives 33/1, 51/1 and 244800/10000.
std::array<GpsRational, 3> GpsLocation::decimalToDmsRationals(double decimal)
{
    const double absolute = std::fabs(decimal);
    const double degrees = std::floor(absolute);
    const double remainingMinutes = (absolute - degrees) * 60;
    const double minutes = std::floor(remainingMinutes);
    const double seconds = std::round((remainingMinutes - minutes) * 60 * 10000);
    return {GpsRational{qint64(degrees), 1}, GpsRational{qint64(minutes), 1},
            GpsRational{qint64(seconds), 10000}};
}

nlohmann::ordered_json GpsLocation::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["latitude"] = m_latitude;
    object["longitude"] = m_longitude;
    // The key is left out when there is no altitude; fromJson reads a missing key and a null alike
    // as none.
    if (m_altitude)
        object["altitude"] = *m_altitude;
    return object;
}

std::optional<GpsLocation> GpsLocation::fromJson(const nlohmann::ordered_json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto lat = object.find("latitude");
    const auto lon = object.find("longitude");
    if (lat == object.end() || lon == object.end())
        return std::nullopt;
    const std::optional<double> latitude = asNumber(*lat);
    const std::optional<double> longitude = asNumber(*lon);
    if (!latitude || !longitude)
        return std::nullopt;
    std::optional<double> altitude;
    if (const auto alt = object.find("altitude"); alt != object.end() && !alt->is_null()) {
        altitude = asNumber(*alt);
        // An altitude of the wrong type rejects the position as a whole, even when latitude and
        // longitude are good.
        if (!altitude)
            return std::nullopt;
    }
    return GpsLocation(*latitude, *longitude, altitude);
}

bool GpsLocation::operator==(const GpsLocation &other) const
{
    // Comparing rounded text rather than a distance keeps equality transitive, which hashing
    // needs: 48.8584001 and 48.8584 both read "48.858400".
    return sixDecimals(m_latitude) == sixDecimals(other.m_latitude)
        && sixDecimals(m_longitude) == sixDecimals(other.m_longitude);
}

// Must cover exactly what operator== compares. Adding the altitude would give equal positions
// different hashes, and QHash or QSet would then miss entries they hold.
size_t qHash(const GpsLocation &location, size_t seed) noexcept
{
    return qHashMulti(seed, GpsLocation::sixDecimals(location.latitude()),
                      GpsLocation::sixDecimals(location.longitude()));
}

} // namespace tarvik
