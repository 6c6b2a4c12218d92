#pragma once

#include <QString>

namespace tarvik {

// Whether one file already carries a position, before a location is applied.
class LocationSyncPreview
{
public:
    LocationSyncPreview() = default;
    LocationSyncPreview(QString fileName, bool hasExistingGps)
        : m_fileName(std::move(fileName)), m_hasExistingGps(hasExistingGps)
    {
    }

    const QString &fileName() const { return m_fileName; }
    bool hasExistingGps() const { return m_hasExistingGps; }

    bool operator==(const LocationSyncPreview &other) const = default;

private:
    QString m_fileName;
    bool m_hasExistingGps = false;
};

} // namespace tarvik
