/*
 * Builds the exception's full text once, at construction, so that what() can return a pointer into
 * the object.
 */
#include "models/anthropic_api_exception.h"

namespace tarvik {

// toString() reads the status and message, so both must stay declared before m_what.
AnthropicApiException::AnthropicApiException(int statusCode, const QString &message,
                                             std::optional<std::chrono::seconds> retryAfter)
    : m_statusCode(statusCode), m_message(message), m_retryAfter(retryAfter),
      m_what(toString().toStdString())
{
}

QString AnthropicApiException::toString() const
{
    return QStringLiteral("AnthropicApiException(") + QString::number(m_statusCode)
           + QStringLiteral("): ") + m_message;
}

} // namespace tarvik
