#pragma once

#include <QString>

#include <chrono>
#include <exception>
#include <optional>
#include <string>

namespace tarvik {

// An answer of the Messages API whose HTTP status is not 200. The user is only
// ever shown `message`; `retryAfter` is present for 429 alone.
class AnthropicApiException : public std::exception
{
public:
    AnthropicApiException(int statusCode, const QString &message,
                          std::optional<std::chrono::seconds> retryAfter = std::nullopt);

    int statusCode() const { return m_statusCode; }
    const QString &message() const { return m_message; }
    std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }

    // "AnthropicApiException(<status>): <message>"
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    int m_statusCode;
    QString m_message;
    std::optional<std::chrono::seconds> m_retryAfter;
    std::string m_what;
};

} // namespace tarvik
