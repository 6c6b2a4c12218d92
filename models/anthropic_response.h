#pragma once

#include <QString>

// The parsed answer of one Messages API call: the text blocks joined, and the
// token counts from which the run's cost is computed.
struct AnthropicResponse
{
    QString text;
    qint64 inputTokens = 0;
    qint64 outputTokens = 0;
};
