#pragma once

#include "services/platform/channel_reply.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tarvik {

// Turns a free-form address into a position with a Nominatim-compatible search
// service. Each call makes its own request and answers exactly once, later, on the
// thread that called (which must run an event loop).
class Geocoder
{
public:
    using Reply = std::function<void(ChannelReply)>;

    // A search that has not finished in this time fails with GEOCODE_ERROR.
    static constexpr int defaultTimeoutMs = 15000;
    // A place search answers with a few kilobytes; more is cut off as it arrives.
    static constexpr qint64 maxAnswerBytes = 2 * 1024 * 1024;

    // Without a base URL the service is TARVIK_GEOCODER_URL at the time of each
    // call, or the public OpenStreetMap Nominatim.
    Geocoder() = default;
    explicit Geocoder(const QUrl &baseUrl, int timeoutMs = defaultTimeoutMs);

    void geocode(const QString &address, const Reply &reply) const;

    // The request for one address: the search endpoint with the address as `q`.
    QUrl searchUrl(const QString &address) const;
    // The channel's answer to a search service's JSON body.
    static ChannelReply replyFromJson(const QByteArray &body, const QString &address);

private:
    QUrl baseUrl() const;

    std::optional<QUrl> m_baseUrl;
    int m_timeoutMs = defaultTimeoutMs;
};

} // namespace tarvik
