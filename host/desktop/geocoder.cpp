#include "host/desktop/geocoder.h"

#include "services/platform/capped_reply.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVariantMap>

#include <cmath>

namespace tarvik {

namespace {

const char *const defaultServiceUrl = "https://nominatim.openstreetmap.org";
// Public Nominatim asks every client to name itself.
const char *const userAgent = "Tarvik/" TARVIK_VERSION;

ChannelReply geocodeError(const QString &message)
{
    return ChannelReply::error(QStringLiteral("GEOCODE_ERROR"), message);
}

ChannelReply noResults(const QString &address)
{
    return ChannelReply::error(QStringLiteral("NO_RESULTS"),
                               QStringLiteral("No results found for '") + address
                                   + QLatin1Char('\''));
}

// Nominatim gives coordinates as decimal texts; plain numbers are taken too.
std::optional<double> numberIn(const QJsonValue &value)
{
    bool ok = value.isDouble();
    double number = value.toDouble();
    if (value.isString())
        number = value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

QString firstText(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString text = object.value(QLatin1String(key)).toString().trimmed();
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// The place's town and region, or only its country when neither is known.
QString displayName(const QJsonObject &address)
{
    QStringList parts;
    const QString locality = firstText(address, {"city", "town", "village"});
    if (!locality.isEmpty())
        parts << locality;
    const QString state = firstText(address, {"state"});
    if (!state.isEmpty())
        parts << state;
    if (parts.isEmpty()) {
        const QString country = firstText(address, {"country"});
        if (!country.isEmpty())
            parts << country;
    }
    return parts.join(QStringLiteral(", "));
}

QString networkErrorText(const QNetworkReply &reply)
{
    if (CappedReply::tooLarge(&reply))
        return QStringLiteral("The geocoding service sent an answer that is too large");
    // Qt reports its transfer timeout as a cancelled operation; say what happened.
    if (reply.error() == QNetworkReply::OperationCanceledError || CappedReply::pastDeadline(&reply))
        return QStringLiteral("The geocoding service did not answer in time");
    return reply.errorString();
}

} // namespace

Geocoder::Geocoder(const QUrl &baseUrl, int timeoutMs) : m_baseUrl(baseUrl), m_timeoutMs(timeoutMs)
{
}

QUrl Geocoder::baseUrl() const
{
    if (m_baseUrl)
        return *m_baseUrl;
    const QString configured = qEnvironmentVariable("TARVIK_GEOCODER_URL");
    return QUrl(configured.isEmpty() ? QString::fromLatin1(defaultServiceUrl) : configured);
}

QUrl Geocoder::searchUrl(const QString &address) const
{
    QUrl url = baseUrl();
    QString path = url.path();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    url.setPath(path + QStringLiteral("search"));
    // Everything but unreserved characters is escaped, so '&', '#', '+' and '=' in an
    // address stay part of the address instead of splitting or ending the query.
    const QByteArray query = "format=jsonv2&addressdetails=1&limit=1&q="
                             + QUrl::toPercentEncoding(address);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void Geocoder::geocode(const QString &address, const Reply &reply) const
{
    // One manager per call, living on the calling thread: the call owns its request
    // until it has answered, and nothing is shared between threads.
    auto *manager = new QNetworkAccessManager;
    QNetworkRequest request(searchUrl(address));
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(userAgent));
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *networkReply = manager->get(request);
    // The caller stops waiting after the timeout; the download stops with it.
    CappedReply::limit(networkReply, maxAnswerBytes, std::chrono::milliseconds(m_timeoutMs));
    QObject::connect(networkReply, &QNetworkReply::finished, manager,
                     [manager, networkReply, address, reply] {
                         const ChannelReply result =
                             networkReply->error() == QNetworkReply::NoError
                                 ? replyFromJson(networkReply->read(maxAnswerBytes), address)
                                 : geocodeError(networkErrorText(*networkReply));
                         manager->deleteLater(); // takes the network reply with it
                         reply(result);
                     });
}

ChannelReply Geocoder::replyFromJson(const QByteArray &body, const QString &address)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return geocodeError(QStringLiteral("The geocoding service sent an unreadable answer: ")
                            + parseError.errorString());
    if (document.isObject()) {
        // Nominatim reports some failures as {"error": text} or {"error": {"message": text}}.
        const QJsonValue error = document.object().value(QStringLiteral("error"));
        const QString message = error.isObject()
                                    ? error.toObject().value(QStringLiteral("message")).toString()
                                    : error.toString();
        if (!message.isEmpty())
            return geocodeError(message);
    }
    if (!document.isArray())
        return geocodeError(QStringLiteral("The geocoding service sent an unreadable answer"));

    const QJsonArray places = document.array();
    if (places.isEmpty() || !places.first().isObject())
        return noResults(address);
    const QJsonObject place = places.first().toObject();
    const std::optional<double> latitude = numberIn(place.value(QStringLiteral("lat")));
    const std::optional<double> longitude = numberIn(place.value(QStringLiteral("lon")));
    if (!latitude || !longitude || std::abs(*latitude) > 90 || std::abs(*longitude) > 180)
        return noResults(address);

    QVariantMap result;
    result.insert(QStringLiteral("latitude"), *latitude);
    result.insert(QStringLiteral("longitude"), *longitude);
    if (const std::optional<double> altitude = numberIn(place.value(QStringLiteral("altitude"))))
        result.insert(QStringLiteral("altitude"), *altitude);
    result.insert(QStringLiteral("displayName"),
                  displayName(place.value(QStringLiteral("address")).toObject()));
    return ChannelReply::success(result);
}

} // namespace tarvik
