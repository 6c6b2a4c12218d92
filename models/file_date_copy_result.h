#pragma once

#include <QString>

#include <optional>

namespace tarvik {

// The outcome of a date copy: the target's path afterwards (its path before the
// copy when a step failed) and, on failure, the failure's message.
class FileDateCopyResult
{
public:
    FileDateCopyResult() = default;
    FileDateCopyResult(QString targetPath, std::optional<QString> error)
        : m_targetPath(std::move(targetPath)), m_error(std::move(error))
    {
    }

    bool success() const { return !m_error.has_value(); }
    const QString &targetPath() const { return m_targetPath; }
    const std::optional<QString> &error() const { return m_error; }

private:
    QString m_targetPath;
    std::optional<QString> m_error = QString(); // a default result is a failure
};

} // namespace tarvik
