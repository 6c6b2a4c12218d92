#pragma once

#include "models/geocoding_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tarvik {

// Address search through the host's geocoder.
class GeocodingService
{
public:
    // Nothing when the host found nothing or answered with a position that is not
    // on the globe; a result with its `failure` when the search could not be made.
    // Without a name from the host the address names it.
    static QCoro::Task<std::optional<GeocodingResult>> geocodeAddress(QString address);

    // The result of one reply of the host; nothing for anything but a usable place.
    static std::optional<GeocodingResult> resultFromReply(const QVariant &value,
                                                          const QString &address);
};

} // namespace tarvik
