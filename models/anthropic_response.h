#pragma once

#include <QString>

#include <optional>

namespace tarvik {

// The parsed answer of one Messages API call: the text blocks joined, and the
// token counts from which the run's cost is computed.
struct AnthropicResponse
{
    QString text;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
    // "max_tokens" when the answer was cut off at the output limit.
    std::optional<QString> stopReason;

    bool cutOff() const { return stopReason == QLatin1String("max_tokens"); }
};

} // namespace tarvik
