/*
 * Carries a conversation to a chat-completions server and turns the reply into the program's own
 * response type. sendMessage has requestBody build the JSON, passes it to exchange with the
 * endpoint address, and hands the returned bytes to parseAnswer; listModels takes the same path
 * without a request body. exchange alone adds the key, and it raises on a status other than 200,
 * so both callers parse only bodies of 200 replies. Replies that don't have the expected shape end
 * in an exception, not in an empty answer.
 */
#include "services/ai/openai_compatible_service.h"

#include "models/anthropic_api_exception.h"
#include "services/ai/ai_http_exchange.h"

#include <QNetworkRequest>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tarvik {

namespace {

using Json = nlohmann::json;

// {"error":{"message":…}} as hosted servers send it, {"error":"…"} as local ones do.
std::optional<QString> errorText(const Json &json)
{
    // A discarded parse result is no object either, so exchange can pass in a body that was not
    // JSON and gets nothing back.
    if (!json.is_object())
        return std::nullopt;
    const auto error = json.find("error");
    // A null error counts as none: {"error":null,"choices":[…]} goes on to be read as an answer.
    if (error == json.end() || error->is_null())
        return std::nullopt;
    if (error->is_string())
        return QString::fromStdString(error->get<std::string>());
    if (error->is_object()) {
        const auto message = error->find("message");
        if (message != error->end() && message->is_string())
            return QString::fromStdString(message->get<std::string>());
    }
    // Reached when an error is present but carries no text, as in {"error":{"code":5}}; the reply
    // must still count as failed.
    return QStringLiteral("the server reported an error");
}

Json contentOf(const AnthropicMessage &message)
{
    // An assistant turn is plain text; a user turn a list of parts.
    if (message.role != QLatin1String("user")) {
        // The block texts are joined with nothing between them: "a" and "b" become "ab".
        QString text;
        for (const AnthropicContent &block : message.content)
            text += block.text;
        return text.toStdString();
    }
    // Made an array explicitly, because a message without blocks would otherwise go out as null
    // instead of [].
    Json parts = Json::array();
    for (const AnthropicContent &block : message.content) {
        if (block.type == QLatin1String("image")) {
            // block.data must already be base64. Both values go into one arg call, which fills the
            // two places in a single pass: "image/png" and "AAAA" give
            // "data:image/png;base64,AAAA".
            const QString url = QStringLiteral("data:%1;base64,%2").arg(block.mediaType, block.data);
            parts.push_back({{"type", "image_url"}, {"image_url", {{"url", url.toStdString()}}}});
        } else {
            parts.push_back({{"type", "text"}, {"text", block.text.toStdString()}});
        }
    }
    return parts;
}

} // namespace

OpenAiCompatibleService::OpenAiCompatibleService(QUrl baseUrl, QString apiKey)
    : m_baseUrl(std::move(baseUrl)), m_apiKey(std::move(apiKey))
{
}

std::optional<QUrl> OpenAiCompatibleService::parseBaseUrl(const QString &text)
{
    // Strict mode refuses malformed text instead of repairing it, so surrounding spaces are
    // trimmed first.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()
        || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")))
        return std::nullopt;
    if (!url.query().isEmpty() || !url.fragment().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    return url;
}

QString OpenAiCompatibleService::destination() const
{
    return m_baseUrl.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery
                              | QUrl::RemoveFragment)
        .toString();
}

QUrl OpenAiCompatibleService::endpointUrl(const QString &route) const
{
    QUrl url = m_baseUrl;
    QString path = url.path();
    // Trailing slashes go first so that exactly one stands before the route: "/v1", "/v1/" and
    // "/v1//" all give "/v1/models", and an empty path gives "/models".
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u'/' + route);
    return url;
}

QByteArray OpenAiCompatibleService::requestBody(const QString &model, int maxTokens,
                                                const QList<AnthropicMessage> &messages,
                                                const QString &system)
{
    nlohmann::ordered_json body;
    body["model"] = model.toStdString();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // The system prompt has no field of its own in this format; it must lead the message list, and
    // an empty one is left out.
    if (!system.isEmpty())
        list.push_back({{"role", "system"}, {"content", system.toStdString()}});
    for (const AnthropicMessage &message : messages)
        list.push_back({{"role", message.role.toStdString()}, {"content", contentOf(message)}});
    body["messages"] = std::move(list);
    body["max_tokens"] = maxTokens;
    // Written on one line. With the replace handler, invalid UTF-8 becomes the replacement
    // character; the default handler would throw.
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

AnthropicResponse OpenAiCompatibleService::parseAnswer(const QByteArray &body)
{
    // With exceptions turned off, bad JSON gives a discarded value, which the next check turns
    // into the same kind of error as a wrong shape.
    const Json json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (json.is_discarded())
        throw AiHttpExchange::unreadable(QStringLiteral("not JSON"));
    if (!json.is_object())
        throw AiHttpExchange::unreadable(QStringLiteral("not a JSON object"));
    // Looked at before "choices", so that a server reporting a failure under status 200 has its
    // own text shown rather than a complaint about the missing list.
    if (const std::optional<QString> error = errorText(json))
        throw AnthropicApiException(200, *error);
    // The order of the tests matters: element 0 may be touched only once the value is known to be
    // a non-empty array. Further choices are ignored.
    const auto choices = json.find("choices");
    if (choices == json.end() || !choices->is_array() || choices->empty()
        || !(*choices)[0].is_object())
        throw AiHttpExchange::unreadable(QStringLiteral("no \"choices\" list"));
    const Json &choice = (*choices)[0];
    const auto message = choice.find("message");
    if (message == choice.end() || !message->is_object())
        throw AiHttpExchange::unreadable(QStringLiteral("no \"message\""));

    AnthropicResponse response;
    const auto content = message->find("content");
    if (content == message->end() || content->is_null()) {
        // No text at all; the stop reason below says whether it was cut off.
    } else if (content->is_string()) {
        response.text = QString::fromStdString(content->get<std::string>());
    } else if (content->is_array()) {
        // Text parts are joined in order and other parts skipped. is_object must come first, since
        // value() throws on anything else.
        for (const Json &part : *content) {
            if (part.is_object() && part.value("type", Json()) == "text" && part.contains("text")
                && part["text"].is_string())
                response.text += QString::fromStdString(part["text"].get<std::string>());
        }
    } else {
        throw AiHttpExchange::unreadable(QStringLiteral("\"content\" is neither text nor a list"));
    }

    const auto finish = choice.find("finish_reason");
    // "length" is renamed to the stop reason the Anthropic API uses for a cut-off answer, so
    // callers test for one word; others, such as "stop", pass unchanged.
    if (finish != choice.end() && finish->is_string())
        response.stopReason = finish->get<std::string>() == "length"
                                  ? QStringLiteral("max_tokens")
                                  : QString::fromStdString(finish->get<std::string>());

    // Local servers may leave the counts out; they are free either way.
    const auto usage = json.find("usage");
    if (usage != json.end() && usage->is_object()) {
        // A missing, negative, fractional or non-numeric count becomes 0. Larger ones are capped
        // at 2^40 before the cast, so a count beyond the signed range can't turn negative.
        const auto tokens = [&](const char *name) -> qint64 {
            const auto count = usage->find(name);
            return count != usage->end() && count->is_number_unsigned()
                       ? qint64(std::min<quint64>(count->get<quint64>(), quint64(1) << 40))
                       : 0;
        };
        response.inputTokens = tokens("prompt_tokens");
        response.outputTokens = tokens("completion_tokens");
    }
    return response;
}

QCoro::Task<AnthropicResponse> OpenAiCompatibleService::sendMessage(
    QString model, int maxTokens, QList<AnthropicMessage> messages, QString system,
    std::stop_token abort) const
{
    QCoro::Task<QByteArray> exchanging =
        exchange(endpointUrl(QStringLiteral("chat/completions")),
                 requestBody(model, maxTokens, messages, system), m_requestTimeout, abort);
    const QByteArray body = co_await exchanging;
    co_return parseAnswer(body);
}

QCoro::Task<QStringList> OpenAiCompatibleService::listModels(std::stop_token abort) const
{
    QCoro::Task<QByteArray> exchanging =
        exchange(endpointUrl(QStringLiteral("models")), std::nullopt, listTimeout, abort);
    const QByteArray body = co_await exchanging;
    // The checks run from the outside in, because reading a missing key of a const object is
    // undefined. Entries without a text id are skipped, so the result may be empty.
    const Json json = Json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!json.is_object() || !json.contains("data") || !json["data"].is_array())
        throw AiHttpExchange::unreadable(QStringLiteral("no \"data\" list"));
    QStringList names;
    for (const Json &entry : json["data"]) {
        if (entry.is_object() && entry.contains("id") && entry["id"].is_string())
            names << QString::fromStdString(entry["id"].get<std::string>());
    }
    co_return names;
}

QCoro::Task<QByteArray> OpenAiCompatibleService::exchange(QUrl url, std::optional<QByteArray> body,
                                                          std::chrono::milliseconds timeout,
                                                          std::stop_token abort) const
{
    QNetworkRequest request(url);
    if (!m_apiKey.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_apiKey.toUtf8());
    // Must be tested before body is moved into the call below.
    if (body)
        request.setRawHeader("Content-Type", "application/json");
    QCoro::Task<AiHttpExchange::Answer> exchanging =
        AiHttpExchange::run(request, std::move(body), maxAnswerBytes, timeout, std::move(abort),
                            QStringLiteral("the AI service at ") + destination());
    const AiHttpExchange::Answer answer = co_await exchanging;
    if (answer.status == 200)
        co_return answer.body;
    // The server's own error text wins; a body without one, such as an HTML page, falls back to
    // the reason that came with the status.
    const Json json =
        Json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(), nullptr,
                    false);
    throw AnthropicApiException(answer.status, errorText(json).value_or(answer.reason));
}

} // namespace tarvik
