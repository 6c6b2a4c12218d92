#pragma once

#include "models/anthropic_message.h"
#include "models/anthropic_model.h"
#include "models/anthropic_response.h"
#include "services/ai/ai_provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stop_token>

namespace tarvik {

// Client of the Messages API. One call sends the whole conversation and gives
// the answer's text and token counts. A non-200 answer raises
// AnthropicApiException; a transport failure or an answer that cannot be read
// raises std::runtime_error with a text fit to show (never the key).
class AnthropicService : public AiProvider
{
public:
    // The model never answers a non-streamed request this late; past this the
    // connection is taken as lost. Cancelling a run does not wait for it.
    static constexpr std::chrono::milliseconds defaultRequestTimeout = std::chrono::minutes(5);
    // Far above any real answer (4096 output tokens); guards memory against a
    // server that sends without end.
    static constexpr qint64 maxAnswerBytes = 64 * 1024 * 1024;

    explicit AnthropicService(const QString &apiKey);

    // `abort` ends the request under way at once (the caller gave up on it).
    QCoro::Task<AnthropicResponse> sendMessage(QString model, int maxTokens,
                                               QList<AnthropicMessage> messages, QString system,
                                               std::stop_token abort = {}) const override;
    QString name() const override { return QStringLiteral("anthropic"); }
    QString destination() const override { return baseUrl().toString(); }
    // From the dated price table, by the model's family.
    double cost(const QString &model, qint64 inputTokens, qint64 outputTokens) const override;

    // The models the key may use (GET /v1/models, same headers), newest first.
    // Raises like sendMessage.
    QCoro::Task<QList<AnthropicModel>> listModels(std::stop_token abort = {}) const;
    // The list is a small answer; a service that keeps it longer is taken as absent.
    static constexpr std::chrono::milliseconds listTimeout = std::chrono::seconds(20);

    // US dollars at 3 per million input and 15 per million output tokens.
    static double estimateCost(qint64 inputTokens, qint64 outputTokens);

    // TARVIK_API_BASE_URL (https, or http to this machine only, so the key never
    // crosses a network in the clear) or the provider's host; path "/v1/messages".
    static QUrl messagesUrl();
    // The same scheme, host and port with `path`; baseUrl() has no path.
    static QUrl apiUrl(const QString &path);
    static QUrl baseUrl();
    // The request body, members in the order the API documents.
    static QByteArray requestBody(const QString &model, int maxTokens,
                                  const QList<AnthropicMessage> &messages, const QString &system);

    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }
    std::chrono::milliseconds requestTimeout() const override { return m_requestTimeout; }

private:
    struct Answer
    {
        QString body; // of a 200 answer
    };
    // One request: a POST of `body`, or a GET without one. A non-200 answer
    // raises AnthropicApiException, anything else std::runtime_error.
    QCoro::Task<Answer> exchange(QUrl url, std::optional<QByteArray> body,
                                 std::chrono::milliseconds timeout,
                                 std::stop_token abort) const;

    QString m_apiKey;
    std::chrono::milliseconds m_requestTimeout = defaultRequestTimeout;
};

} // namespace tarvik
