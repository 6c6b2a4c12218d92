#pragma once

#include "models/anthropic_message.h"
#include "models/anthropic_response.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <stop_token>

namespace tarvik {

// What the rename engine needs of a service that looks at photos: one call
// that sends a whole conversation and gives the answer's text and token
// counts, and what that cost. A non-200 answer raises AnthropicApiException
// (the image fails, the run goes on); a transport failure or an answer that
// cannot be read raises std::runtime_error with a text fit to show.
class AiProvider
{
public:
    virtual ~AiProvider() = default;

    virtual QCoro::Task<AnthropicResponse> sendMessage(QString model, int maxTokens,
                                                       QList<AnthropicMessage> messages,
                                                       QString system,
                                                       std::stop_token abort = {}) const = 0;

    // "anthropic" or "openai-compatible": the command line's names, and part
    // of the result cache's key.
    virtual QString name() const = 0;
    // Where the photos go (scheme, host and port), for the cache key as well.
    virtual QString destination() const = 0;
    // US dollars for one answer's tokens on `model`.
    virtual double cost(const QString &model, qint64 inputTokens, qint64 outputTokens) const = 0;
    // How long one request may wait for its answer before it fails.
    virtual std::chrono::milliseconds requestTimeout() const = 0;
};

} // namespace tarvik
