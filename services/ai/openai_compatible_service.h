#pragma once

#include "services/ai/ai_provider.h"

#include <QCoroTask>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <optional>

namespace tarvik {

// Client of a server that speaks the chat-completions format (local model
// servers and hosted ones alike): POST {base}/chat/completions, the image as a
// data URL, the answer in choices[0].message.content. The base URL is the
// user's choice; an optional key goes as a bearer token to that address alone
// (redirects are not followed). Raises like AnthropicService.
class OpenAiCompatibleService : public AiProvider
{
public:
    static constexpr std::chrono::milliseconds defaultRequestTimeout = std::chrono::minutes(5);
    static constexpr std::chrono::milliseconds listTimeout = std::chrono::seconds(10);
    static constexpr qint64 maxAnswerBytes = 64 * 1024 * 1024;

    static QString defaultBaseUrl() { return QStringLiteral("http://127.0.0.1:11434/v1"); }

    OpenAiCompatibleService(QUrl baseUrl, QString apiKey = {});

    QCoro::Task<AnthropicResponse> sendMessage(QString model, int maxTokens,
                                               QList<AnthropicMessage> messages, QString system,
                                               std::stop_token abort = {}) const override;
    QString name() const override { return QStringLiteral("openai-compatible"); }
    QString destination() const override;
    // The user's own server: nothing is charged here.
    double cost(const QString &, qint64, qint64) const override { return 0; }

    // The model names the server offers (GET {base}/models).
    QCoro::Task<QStringList> listModels(std::stop_token abort = {}) const;

    // A base URL the user typed, checked: http or https with a host.
    static std::optional<QUrl> parseBaseUrl(const QString &text);
    QUrl endpointUrl(const QString &route) const; // {base}/{route}
    static QByteArray requestBody(const QString &model, int maxTokens,
                                  const QList<AnthropicMessage> &messages, const QString &system);
    // The answer of a 200 reply; raises on any other shape.
    static AnthropicResponse parseAnswer(const QByteArray &body);

    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }
    std::chrono::milliseconds requestTimeout() const override { return m_requestTimeout; }

private:
    QCoro::Task<QByteArray> exchange(QUrl url, std::optional<QByteArray> body,
                                     std::chrono::milliseconds timeout,
                                     std::stop_token abort) const;

    QUrl m_baseUrl;
    QString m_apiKey;
    std::chrono::milliseconds m_requestTimeout = defaultRequestTimeout;
};

} // namespace tarvik
