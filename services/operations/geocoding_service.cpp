/*
 * Sends an address to the host's geocoder and turns the loosely typed reply into a checked place.
 * The call itself and the reading of its reply are separate, so a reply can be interpreted without
 * a host. An empty result means that no usable place came back, while a failed result means that
 * the search did not succeed.
 */
#include "services/operations/geocoding_service.h"

#include "services/platform/host_calls.h"

#include <QVariantMap>

namespace tarvik {

namespace {

// Text is refused explicitly because QVariant would otherwise convert a string such as "12.5" to a
// number.
std::optional<double> number(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.typeId() == QMetaType::QString)
        return std::nullopt;
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? std::optional(result) : std::nullopt;
}

} // namespace

QCoro::Task<std::optional<GeocodingResult>> GeocodingService::geocodeAddress(QString address)
{
    QCoro::Task<ChannelReply> call = HostCalls::geocodeAddress(address);
    const ChannelReply reply = co_await call;
    if (!reply.isSuccess()) {
        // Nothing found is an answer; anything else means the search was not made.
        if (reply.code() == QLatin1String("NO_RESULTS"))
            co_return std::nullopt;
        co_return GeocodingResult::failed(QStringLiteral("Could not reach the place search"));
    }
    co_return resultFromReply(reply.value(), address);
}

std::optional<GeocodingResult> GeocodingService::resultFromReply(const QVariant &value,
                                                                 const QString &address)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = value.toMap();
    const std::optional<double> latitude = number(map.value(QStringLiteral("latitude")));
    const std::optional<double> longitude = number(map.value(QStringLiteral("longitude")));
    if (!latitude || !longitude)
        return std::nullopt;
    // Altitude is optional: a missing or unreadable one leaves the place usable, unlike latitude
    // and longitude.
    std::optional<double> altitude = number(map.value(QStringLiteral("altitude")));
    const GpsLocation location(*latitude, *longitude, altitude);
    if (!location.isOnGlobe())
        return std::nullopt;
    const QVariant name = map.value(QStringLiteral("displayName"));
    // The type is checked first, since toString would also turn a number into a name.
    const QString displayName = name.typeId() == QMetaType::QString && !name.toString().isEmpty()
                                    ? name.toString()
                                    : address;
    return GeocodingResult{location, displayName, {}};
}

} // namespace tarvik
