/*
 * Talks to the Anthropic messages and models endpoints. sendMessage() and listModels() build the
 * URL and any body and pass them to exchange(), which adds the headers, runs the HTTP call and
 * turns a status other than 200 into an AnthropicApiException. The decoded text then goes to
 * parseAnswer() or parseModelPage(), which throw AiHttpExchange::unreadable() when the reply lacks
 * the shape they need. Nothing is retried here: a 429 only carries its waiting time to the caller.
 */
#include "services/ai/anthropic_service.h"

#include "models/anthropic_api_exception.h"
#include "services/ai/ai_http_exchange.h"
#include "services/ai/ai_price_table.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrlQuery>

#include <stdexcept>

namespace tarvik {

namespace {

const QUrl defaultBaseUrl(QStringLiteral("https://api.anthropic.com"));

// Only these exact spellings count; another address of the 127 range does not. QUrl::host()
// returns an IPv6 address without its brackets, hence the bare form.
bool isLoopbackHost(const QString &host)
{
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
           || host == QLatin1String("::1");
}

// Body text in the charset of the Content-Type header; UTF-8 when none is named.
std::optional<QString> decodeBody(const QByteArray &body, const QByteArray &contentType)
{
    // Accepts the name with or without quotes and stops at a quote, semicolon or space, so both
    // charset=utf-8 and charset="utf-8" give utf-8.
    static const QRegularExpression charsetPattern(
        QStringLiteral(R"(;\s*charset\s*=\s*"?([^";\s]+))"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charsetPattern.match(QString::fromLatin1(contentType));
    const QByteArray charset = match.hasMatch() ? match.captured(1).toLatin1() : "UTF-8";
    QStringDecoder decoder(charset.constData());
    // An unknown charset gives no text; exchange() treats that as fatal for a 200 but not for an
    // error reply.
    if (!decoder.isValid())
        return std::nullopt;
    return QString(decoder.decode(body));
}

// Takes whole seconds only. The date form that HTTP also allows yields nothing, and
// AiRenameRun::retrying() then falls back to its own waits.
std::optional<std::chrono::seconds> parseRetryAfter(const QByteArray &value)
{
    static const QRegularExpression integer(QStringLiteral(R"(^[+-]?\d+$)"));
    const QString text = QString::fromLatin1(value);
    if (value.isNull() || !integer.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong seconds = text.toLongLong(&ok);
    // Twenty nines do not fit a qlonglong and become 2,147,483,647 s, which retrying() cuts to its
    // cap; an equally long negative number becomes 0.
    if (!ok) // more digits than fit: the server asks for "very long"
        return std::chrono::seconds(text.startsWith(u'-') ? 0 : std::numeric_limits<qint32>::max());
    return std::chrono::seconds(seconds);
}

// Looks for a text at error.message. Anything else, such as an HTML page from a proxy, falls back
// to the reason phrase; parsing does not throw here, so the HTTP status is not lost behind a JSON
// error.
QString errorMessage(const QString &body, const QString &reasonPhrase)
{
    const auto json = nlohmann::json::parse(body.toStdString(), nullptr, false);
    if (json.is_object()) {
        const auto error = json.find("error");
        if (error != json.end() && error->is_object()) {
            const auto message = error->find("message");
            if (message != error->end() && message->is_string())
                return QString::fromStdString(message->get<std::string>());
        }
    }
    return reasonPhrase;
}

// Strict on purpose of its result: a reply is either complete enough to use and to bill, or it
// raises an exception.
AnthropicResponse parseAnswer(const QString &body)
{
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(body.toStdString());
    } catch (const nlohmann::json::exception &) {
        throw AiHttpExchange::unreadable(QStringLiteral("not JSON"));
    }
    if (!json.is_object())
        throw AiHttpExchange::unreadable(QStringLiteral("not a JSON object"));
    const auto content = json.find("content");
    if (content == json.end() || !content->is_array())
        throw AiHttpExchange::unreadable(QStringLiteral("no \"content\" list"));

    AnthropicResponse response;
    for (const auto &block : *content) {
        // Blocks of other types are skipped and the text blocks are joined without a separator.
        // The object test comes first because value() throws on anything else.
        if (!block.is_object() || block.value("type", nlohmann::json()) != "text")
            continue;
        const auto text = block.find("text");
        if (text == block.end() || !text->is_string())
            throw AiHttpExchange::unreadable(QStringLiteral("a text block without text"));
        response.text += QString::fromStdString(text->get<std::string>());
    }

    // Usage is required because AiRenameRun::request() computes its spending from these counts; a
    // reply without them would pass as free.
    const auto usage = json.find("usage");
    if (usage == json.end() || !usage->is_object())
        throw AiHttpExchange::unreadable(QStringLiteral("no \"usage\""));
    const auto tokens = [&](const char *name) {
        const auto count = usage->find(name);
        // A count written as 12.0 is a float in JSON terms and is refused.
        if (count == usage->end() || !count->is_number_integer())
            throw AiHttpExchange::unreadable(
                QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(name)));
        return count->get<qint64>();
    };
    response.inputTokens = tokens("input_tokens");
    response.outputTokens = tokens("output_tokens");

    const auto stopReason = json.find("stop_reason");
    // An absent or null stop reason is accepted and leaves the field at its default.
    if (stopReason != json.end() && !stopReason->is_string() && !stopReason->is_null())
        throw AiHttpExchange::unreadable(
            QStringLiteral("\"stop_reason\" is neither text nor null"));
    if (stopReason != json.end() && stopReason->is_string())
        response.stopReason = QString::fromStdString(stopReason->get<std::string>());
    return response;
}

// One page of the model list. lastId is the cursor from which listModels() asks for the next page,
// and it stays empty when the reply names none.
struct ModelPage
{
    QList<AnthropicModel> models;
    bool more = false;
    QString lastId;
};

ModelPage parseModelPage(const QString &body)
{
    // Broken JSON does not throw here but gives a discarded value, which the next test reports as
    // not being an object.
    const auto json = nlohmann::json::parse(body.toStdString(), nullptr, false);
    if (!json.is_object())
        throw AiHttpExchange::unreadable(QStringLiteral("the model list is not a JSON object"));
    const auto data = json.find("data");
    if (data == json.end() || !data->is_array())
        throw AiHttpExchange::unreadable(QStringLiteral("no \"data\" list"));
    ModelPage page;
    for (const auto &entry : *data) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string())
            continue; // one odd entry costs that entry, not the list
        AnthropicModel model;
        model.id = QString::fromStdString(entry["id"].get<std::string>());
        // The date is optional: without one, or with one that is not ISO text, the model stays in
        // the list with an invalid createdAt.
        if (entry.contains("created_at") && entry["created_at"].is_string()) {
            model.createdAt = QDateTime::fromString(
                QString::fromStdString(entry["created_at"].get<std::string>()), Qt::ISODate);
        }
        page.models << model;
    }
    const auto more = json.find("has_more");
    // A missing or non-boolean has_more reads as false, so paging stops after this page instead of
    // failing.
    page.more = more != json.end() && more->is_boolean() && more->get<bool>();
    const auto last = json.find("last_id");
    if (last != json.end() && last->is_string())
        page.lastId = QString::fromStdString(last->get<std::string>());
    return page;
}

} // namespace

AnthropicService::AnthropicService(const QString &apiKey) : m_apiKey(apiKey) {}

// Fixed rates of $3 a million input tokens and $15 a million output tokens: 1,000,000 in and
// 100,000 out cost $4.50. cost() looks up the price of the given model instead.
double AnthropicService::estimateCost(qint64 inputTokens, qint64 outputTokens)
{
    return double(inputTokens) * 3 / 1'000'000 + double(outputTokens) * 15 / 1'000'000;
}

double AnthropicService::cost(const QString &model, qint64 inputTokens,
                              qint64 outputTokens) const
{
    return AiPriceTable::priceOf(model).cost(inputTokens, outputTokens);
}

QUrl AnthropicService::messagesUrl()
{
    return apiUrl(QStringLiteral("/v1/messages"));
}

// Goes through apiUrl() so that it shows the same server the requests use, then drops the path.
QUrl AnthropicService::baseUrl()
{
    QUrl url = apiUrl(QStringLiteral("/"));
    url.setPath(QString());
    return url;
}

// The environment is read on each call. A value counts only with a host and https, or with plain
// http to this machine, so the API key does not cross a network unencrypted; a value that fails
// this is ignored in favour of the default.
QUrl AnthropicService::apiUrl(const QString &path)
{
    QUrl url = defaultBaseUrl;
    const QUrl configured(qEnvironmentVariable("TARVIK_API_BASE_URL"));
    if (configured.isValid() && !configured.host().isEmpty()
        && (configured.scheme() == QLatin1String("https")
            || (configured.scheme() == QLatin1String("http") && isLoopbackHost(configured.host())))) {
        url = configured;
    }
    // Path, query and fragment are overwritten, so of a configured URL a path prefix has no
    // effect, while its scheme, host and port remain.
    url.setPath(path);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QByteArray AnthropicService::requestBody(const QString &model, int maxTokens,
                                         const QList<AnthropicMessage> &messages,
                                         const QString &system)
{
    // The ordered type writes the fields in the order they are added; plain json would sort them
    // by name.
    nlohmann::ordered_json body;
    body["model"] = model.toStdString();
    body["max_tokens"] = maxTokens;
    body["system"] = system.toStdString();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const AnthropicMessage &message : messages)
        list.push_back(message.toJson());
    body["messages"] = std::move(list);
    // Texts come from QString, so they are valid UTF-8; replace rather than throw
    // should a lone surrogate from a file name slip through.
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

// The arguments are taken by value because the coroutine frame must own them across the await.
// Errors from the exchange and from parsing both reach the caller through co_await.
QCoro::Task<AnthropicResponse> AnthropicService::sendMessage(QString model, int maxTokens,
                                                             QList<AnthropicMessage> messages,
                                                             QString system,
                                                             std::stop_token abort) const
{
    QCoro::Task<Answer> exchanging =
        exchange(messagesUrl(), requestBody(model, maxTokens, messages, system), m_requestTimeout,
                 abort);
    const Answer answer = co_await exchanging;
    co_return parseAnswer(answer.body);
}

QCoro::Task<QList<AnthropicModel>> AnthropicService::listModels(std::stop_token abort) const
{
    QList<AnthropicModel> models;
    QString after;
    // A page holds up to 1000 models; a handful of pages is far more than exist.
    for (int page = 0; page < 5; ++page) {
        QUrl url = apiUrl(QStringLiteral("/v1/models"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("limit"), QStringLiteral("1000"));
        // The first page is asked for without a cursor, later ones start after the last id
        // received.
        if (!after.isEmpty())
            query.addQueryItem(QStringLiteral("after_id"), after);
        url.setQuery(query);
        QCoro::Task<Answer> exchanging = exchange(url, std::nullopt, listTimeout, abort);
        const Answer answer = co_await exchanging;
        const ModelPage listed = parseModelPage(answer.body);
        models += listed.models;
        // Without a last id the next request would fetch the first page again and add its models
        // twice.
        if (!listed.more || listed.lastId.isEmpty())
            break;
        after = listed.lastId;
    }
    // When the server still reports more after five pages, the models gathered so far are returned
    // without an error.
    co_return models;
}

// Common path of both endpoints. A body is optional, and the content type is sent only along with
// one.
QCoro::Task<AnthropicService::Answer> AnthropicService::exchange(
    QUrl url, std::optional<QByteArray> body, std::chrono::milliseconds timeout,
    std::stop_token abort) const
{
    QNetworkRequest request(url);
    request.setRawHeader("x-api-key", m_apiKey.toUtf8());
    request.setRawHeader("anthropic-version", "2023-06-01");
    if (body)
        request.setRawHeader("content-type", "application/json");
    QCoro::Task<AiHttpExchange::Answer> exchanging =
        AiHttpExchange::run(request, std::move(body), maxAnswerBytes, timeout, std::move(abort),
                            QStringLiteral("the AI service"));
    const AiHttpExchange::Answer answer = co_await exchanging;

    // Decoded before the status is looked at, because a success and an error reply both need the
    // text.
    const std::optional<QString> text = decodeBody(answer.body, answer.contentType);
    // Only 200 counts as success; another 2xx status ends in the exception below.
    if (answer.status == 200) {
        if (!text)
            throw AiHttpExchange::unreadable(QStringLiteral("unknown character set"));
        co_return Answer{*text};
    }
    std::optional<std::chrono::seconds> retryAfter;
    // For other statuses the waiting time stays empty even if the server sent one.
    if (answer.status == 429)
        retryAfter = parseRetryAfter(answer.retryAfter);
    // An error body in an unknown charset is read as UTF-8, so the message of the server can often
    // still be found.
    const QString message =
        errorMessage(text.value_or(QString::fromUtf8(answer.body)), answer.reason);
    throw AnthropicApiException(answer.status, message, retryAfter);
}

} // namespace tarvik
