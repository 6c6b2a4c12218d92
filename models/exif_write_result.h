#pragma once

#include <QString>

#include <optional>

namespace tarvik {

// The outcome of one EXIF write: the file was rewritten, or it was left as it
// was for the reason given ("the file is read-only", "no such file", ...). The
// reason does not name the file; callers put the name in front where they show it.
class ExifWriteResult
{
public:
    ExifWriteResult() = default; // an empty failure, for containers and waiting

    static ExifWriteResult written() { return ExifWriteResult(std::nullopt); }
    static ExifWriteResult failed(QString reason) { return ExifWriteResult(std::move(reason)); }

    bool success() const { return !m_error.has_value(); }
    // Empty on success.
    QString error() const { return m_error.value_or(QString()); }

    bool operator==(const ExifWriteResult &other) const = default;

private:
    explicit ExifWriteResult(std::optional<QString> error) : m_error(std::move(error)) {}

    std::optional<QString> m_error = QString();
};

} // namespace tarvik
