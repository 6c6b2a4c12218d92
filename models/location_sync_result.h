#pragma once

#include <QString>

#include <optional>

namespace tarvik {

// The outcome of writing a position into one file.
class LocationSyncResult
{
public:
    LocationSyncResult() = default; // an empty failure, for containers and waiting
    static LocationSyncResult succeeded() { return LocationSyncResult(true, std::nullopt); }
    static LocationSyncResult failed(QString error) { return LocationSyncResult(false, std::move(error)); }

    bool success() const { return m_success; }
    const std::optional<QString> &error() const { return m_error; }

    bool operator==(const LocationSyncResult &other) const = default;

private:
    LocationSyncResult(bool success, std::optional<QString> error)
        : m_success(success), m_error(std::move(error))
    {
    }

    bool m_success = false;
    std::optional<QString> m_error;
};

} // namespace tarvik
