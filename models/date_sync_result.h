#pragma once

#include <QString>

#include <optional>

namespace tarvik {

// The outcome of applying a date to one file. `path` is where the file is now: the
// renamed path on success, the path it had before on failure.
class DateSyncResult
{
public:
    DateSyncResult() = default; // an empty failure, for containers and waiting
    static DateSyncResult succeeded(QString path) { return DateSyncResult(true, std::nullopt, std::move(path)); }
    static DateSyncResult failed(QString error, QString path)
    {
        return DateSyncResult(false, std::move(error), std::move(path));
    }

    bool success() const { return m_success; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &path() const { return m_path; }

    bool operator==(const DateSyncResult &other) const = default;

private:
    DateSyncResult(bool success, std::optional<QString> error, QString path)
        : m_success(success), m_error(std::move(error)), m_path(std::move(path))
    {
    }

    bool m_success = false;
    std::optional<QString> m_error;
    QString m_path;
};

} // namespace tarvik
