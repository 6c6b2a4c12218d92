// The chat-completions client against a loopback server of our own: what it
// sends, how it reads answers, and how it fails.

#include "models/anthropic_api_exception.h"
#include "services/ai/openai_compatible_service.h"
#include "support/loopback_http_server.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTcpServer>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tarvik_tests::openai_compatible_service_test {

using namespace tarvik;

using Json = nlohmann::json;
using Response = LoopbackHttpServer::Response;
using namespace std::chrono_literals;

namespace {

// Sent by several tests, which then search error texts for it, since the key must not appear
// there.
const QString kKey = QStringLiteral("sk-local-secret-9931");

// What one call came to: a call fills the answer, the API error or the text of another exception,
// and leaves the other two empty.
struct Outcome
{
    std::optional<AnthropicResponse> response;
    std::optional<AnthropicApiException> apiError;
    std::optional<QString> otherError;
};

// Runs one sendMessage call to its end and turns exceptions into values that a test can compare.
// The model, the limit of 512 tokens and the system text are fixed here, and
// sendsChatCompletionsRequest looks for them in the request. Callers may pass a temporary service,
// because it lives until this function returns.
Outcome send(const OpenAiCompatibleService &service, const QList<AnthropicMessage> &messages = {})
{
    Outcome outcome;
    auto task = [&]() -> QCoro::Task<> {
        try {
            QCoro::Task<AnthropicResponse> sending = service.sendMessage(
                QStringLiteral("llava:13b"), 512, messages, QStringLiteral("be brief"));
            outcome.response = co_await sending;
        } catch (const AnthropicApiException &e) {
            // Kept as the typed exception, so that tests can read its status code and message
            // separately.
            outcome.apiError = e;
        } catch (const std::exception &e) {
            outcome.otherError = QString::fromUtf8(e.what());
        }
    };
    // Runs an event loop until the coroutine is done, so network events are handled while the test
    // function waits.
    QCoro::waitFor(task());
    return outcome;
}

// Builds the body of a successful answer with one choice. The content is a Json value so that rows
// can pass text, a list of parts or null. The 321 prompt tokens are the inputTokens that the
// readsAnswer rows expect.
QByteArray chatAnswer(const Json &content, const char *finish = "stop")
{
    Json body;
    // Json::array makes the outer level a list even with a single element; the braces inside hold
    // pairs that start with a string, so they become objects.
    body["choices"] = Json::array({Json{{"index", 0},
                                        {"message", {{"role", "assistant"}, {"content", content}}},
                                        {"finish_reason", finish}}});
    body["usage"] = Json{{"prompt_tokens", 321}, {"completion_tokens", 45}};
    return QByteArray::fromStdString(body.dump());
}

// Ends in a slash on purpose: the expected target "/v1/chat/completions" shows that joining must
// not double it.
QUrl baseOf(const LoopbackHttpServer &server)
{
    return QUrl(server.url().toString() + QStringLiteral("/v1/"));
}

} // namespace

// Each test queues an answer on m_server, sends through the service and then looks at the outcome
// and at the requests the server recorded. Qt Test calls init and cleanup around every data row,
// so a queued answer or a recorded request cannot reach the next row.
class OpenAiCompatibleServiceTest : public QObject
{
    Q_OBJECT
    LoopbackHttpServer *m_server = nullptr;

private Q_SLOTS:
    void init()
    {
        m_server = new LoopbackHttpServer(this);
        QVERIFY(m_server->listen());
    }
    // Deleting a child also takes it off its parent's list, so the test object does not delete the
    // server a second time.
    void cleanup() { delete m_server; }

    void sendsChatCompletionsRequest_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("without a key") << QString();
        QTest::newRow("with a key") << kKey;
    }

    void sendsChatCompletionsRequest()
    {
        QFETCH(QString, key);
        m_server->enqueue(Response::json(chatAnswer("fine")));
        // Covers both roles, and a user message that mixes a picture with text, because these are
        // written differently in the request.
        const QList<AnthropicMessage> messages{
            AnthropicMessage::user({AnthropicContent::imageBlock(QStringLiteral("image/jpeg"),
                                                                 QStringLiteral("QUJD")),
                                    AnthropicContent::textBlock(QStringLiteral("Image 1 of 1"))}),
            AnthropicMessage::assistantText(QStringLiteral("{\"filename\":\"x\"}")),
            AnthropicMessage::user({AnthropicContent::textBlock(QStringLiteral("summarise"))})};
        const Outcome outcome = send(OpenAiCompatibleService(baseOf(*m_server), key), messages);
        QVERIFY2(outcome.response, qPrintable(outcome.otherError.value_or(QString())));

        // Checked first because the next line takes a reference to the first request, which needs
        // a list that is not empty.
        QCOMPARE(m_server->requests().size(), 1);
        const LoopbackHttpServer::Request &request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/v1/chat/completions"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QCOMPARE(request.header("authorization"),
                 key.isEmpty() ? QByteArray() : "Bearer " + key.toUtf8());
        const Json body = Json::parse(request.body.toStdString());
        QVERIFY(body["model"] == "llava:13b");
        QVERIFY(body["max_tokens"] == 512);
        const Json &sent = body["messages"];
        // The three messages passed in plus the system text, which goes in front as a message of
        // its own. The message at index 0 above is therefore sent[1].
        QCOMPARE(sent.size(), 4u);
        QVERIFY(sent[0] == (Json{{"role", "system"}, {"content", "be brief"}}));
        QVERIFY(sent[1]["role"] == "user");
        // The media type and the base64 data are joined into one data URL, with the data itself
        // unchanged.
        QVERIFY(sent[1]["content"][0]
                == (Json{{"type", "image_url"},
                         {"image_url", {{"url", "data:image/jpeg;base64,QUJD"}}}}));
        QVERIFY(sent[1]["content"][1] == (Json{{"type", "text"}, {"text", "Image 1 of 1"}}));
        // Assistant text goes out as a plain string, while user content is a list of parts even
        // when it holds a single text block, as sent[3] shows.
        QVERIFY(sent[2] == (Json{{"role", "assistant"}, {"content", "{\"filename\":\"x\"}"}}));
        QVERIFY(sent[3]["content"][0]["text"] == "summarise");
    }

    void readsAnswer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("inputTokens");
        QTest::addColumn<bool>("cutOff");
        QTest::newRow("text") << chatAnswer("a name") << "a name" << qint64(321) << false;
        QTest::newRow("text around the JSON stays as written")
            << chatAnswer("Sure! {\"filename\":\"x\"} Hope that helps")
            << "Sure! {\"filename\":\"x\"} Hope that helps" << qint64(321) << false;
        // The part of another type has no text and is skipped; the rest are joined with nothing
        // between them, so "ab" and "cd" give "abcd".
        QTest::newRow("list of parts")
            << chatAnswer(Json::array({Json{{"type", "text"}, {"text", "ab"}},
                                       Json{{"type", "other"}},
                                       Json{{"type", "text"}, {"text", "cd"}}}))
            << "abcd" << qint64(321) << false;
        // Null content must read as empty text instead of failing, and the finish reason "length"
        // is what sets cutOff.
        QTest::newRow("cut off at the length limit")
            << chatAnswer(nullptr, "length") << "" << qint64(321) << true;
        // This body has no finish_reason either, which must not count as cut off.
        QTest::newRow("no usage counts as free")
            << QByteArray(R"({"choices":[{"message":{"content":"hi"}}]})") << "hi" << qint64(0)
            << false;
        // The string "9" is not converted to a number: the input count falls back to 0 and the
        // answer text is still delivered.
        QTest::newRow("usage of the wrong type counts as none")
            << QByteArray(R"({"choices":[{"message":{"content":"hi"}}],
                             "usage":{"prompt_tokens":"9","completion_tokens":-4}})")
            << "hi" << qint64(0) << false;
    }

    void readsAnswer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(bool, cutOff);
        m_server->enqueue(Response::json(body));
        const Outcome outcome = send(OpenAiCompatibleService(baseOf(*m_server)));
        QVERIFY2(outcome.response, qPrintable(outcome.otherError.value_or(QString())));
        QCOMPARE(outcome.response->text, text);
        // QTEST compares with the named column of the current row, so inputTokens needs no QFETCH.
        QTEST(outcome.response->inputTokens, "inputTokens");
        QCOMPARE(outcome.response->cutOff(), cutOff);
    }

    // An error the server reports fails the one request (AnthropicApiException);
    // an answer of the wrong shape cannot be read (std::runtime_error).
    void fails_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<int>("status"); // 0: not an API error
        QTest::addColumn<QString>("message");
        QTest::newRow("not JSON") << Response::json("<html>hi</html>") << 0
                                  << "could not be read (not JSON)";
        // Valid JSON with a text in it, but under a top-level "content" list where the client
        // looks for "choices".
        QTest::newRow("wrong shape") << Response::json(R"({"content":[{"text":"hi"}]})") << 0
                                     << "no \"choices\" list";
        QTest::newRow("empty choices") << Response::json(R"({"choices":[]})") << 0
                                       << "no \"choices\" list";
        QTest::newRow("content a number")
            << Response::json(R"({"choices":[{"message":{"content":5}}]})") << 0
            << "neither text nor a list";
        // The HTTP status says success, yet the error object decides: the call fails as an API
        // error that carries status 200.
        QTest::newRow("error object in a 200")
            << Response::json(R"({"error":{"message":"model is loading"}})") << 200
            << "model is loading";
        // Here "error" is a plain string, not an object with a "message"; both forms must yield
        // the server's own words.
        QTest::newRow("local server's error text")
            << Response::json(R"({"error":"model 'llava:13b' not found"})", 404) << 404
            << "model 'llava:13b' not found";
        // The body is not JSON and offers no message, so the reason phrase of the status line is
        // expected in its place.
        Response html;
        html.status = 502;
        html.reason = "Bad Gateway";
        html.body = "<html>proxy</html>";
        QTest::newRow("error page") << html << 502 << "Bad Gateway";
    }

    void fails()
    {
        QFETCH(Response, response);
        QFETCH(int, status);
        QFETCH(QString, message);
        m_server->enqueue(response);
        const Outcome outcome = send(OpenAiCompatibleService(baseOf(*m_server), kKey));
        QVERIFY(!outcome.response);
        if (status == 0) {
            QVERIFY(outcome.otherError);
            // For unreadable answers the column holds just a fragment of the text; for API errors
            // below it is the complete message.
            QVERIFY2(outcome.otherError->contains(message), qPrintable(*outcome.otherError));
            QVERIFY(!outcome.otherError->contains(kKey));
        } else {
            QVERIFY(outcome.apiError);
            QCOMPARE(outcome.apiError->statusCode(), status);
            QCOMPARE(outcome.apiError->message(), message);
        }
    }

    void slowAndAbsentServers_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<QString>("message");
        // The 1 in the message is the timeout that the test sets on the service.
        QTest::newRow("answers too slowly") << true << "did not answer within 1 seconds";
        // The text stops at the colon because the port differs from run to run.
        QTest::newRow("not there") << false << "Could not reach the AI service at http://127.0.0.1:";
    }

    void slowAndAbsentServers()
    {
        QFETCH(bool, listening);
        QFETCH(QString, message);
        QUrl base = baseOf(*m_server);
        if (listening) {
            Response silent;
            silent.neverAnswer = true;
            m_server->enqueue(silent);
        } else {
            QTcpServer closed; // a port that was free a moment ago and is again
            // With no port given, the system picks a free one. The socket closes at the end of
            // this block, before the request is sent, so the connection should be refused.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            base.setPort(closed.serverPort());
        }
        OpenAiCompatibleService service(base, kKey);
        // Must be set before sending, so the service is a named variable here and not a temporary
        // as in the other tests. The short limit also keeps the silent server from holding up the
        // run.
        service.setRequestTimeout(1s);
        const Outcome outcome = send(service);
        QVERIFY(outcome.otherError);
        QVERIFY2(outcome.otherError->contains(message), qPrintable(*outcome.otherError));
        QVERIFY(!outcome.otherError->contains(kKey));
    }

    // The key belongs to the server the user named: a redirect is not followed.
    void redirectIsNotFollowed()
    {
        // Stands in for the redirect target; its list of requests shows whether anything was sent
        // on.
        LoopbackHttpServer elsewhere;
        QVERIFY(elsewhere.listen());
        Response redirect;
        // A 307 asks the client to repeat the same method and body at the new address. Qt 6
        // follows redirects by default, so the service has to prevent that itself.
        redirect.status = 307;
        redirect.reason = "Temporary Redirect";
        redirect.headers = {{"Location", elsewhere.url().toEncoded() + "/v1/chat/completions"}};
        m_server->enqueue(redirect);
        const Outcome outcome = send(OpenAiCompatibleService(baseOf(*m_server), kKey));
        QVERIFY(outcome.apiError);
        // The redirect comes back to the caller as an API error with its own status.
        QCOMPARE(outcome.apiError->statusCode(), 307);
        QVERIFY(elsewhere.requests().isEmpty());
    }

    void listsModels()
    {
        // The entry whose id is the number 7 is left out without failing the whole list, and the
        // other two keep their order.
        m_server->enqueue(Response::json(
            R"({"object":"list","data":[{"id":"llava:13b"},{"id":7},{"id":"qwen2.5-vl"}]})"));
        QStringList names;
        auto task = [&]() -> QCoro::Task<> {
            // Lives in the coroutine's frame, so it outlasts the co_await on its own request.
            OpenAiCompatibleService service(baseOf(*m_server));
            QCoro::Task<QStringList> listing = service.listModels();
            names = co_await listing;
        };
        QCoro::waitFor(task());
        QCOMPARE(names, (QStringList{"llava:13b", "qwen2.5-vl"}));
        QCOMPARE(m_server->requests().first().method, QByteArray("GET"));
        QCOMPARE(m_server->requests().first().target, QByteArray("/v1/models"));
    }

    void parsesBaseUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("default") << OpenAiCompatibleService::defaultBaseUrl() << true;
        QTest::newRow("https elsewhere") << "https://models.example.net/api/v1" << true;
        // An address without http or https is refused; no scheme is filled in for it.
        QTest::newRow("no scheme") << "127.0.0.1:11434/v1" << false;
        QTest::newRow("ftp") << "ftp://example.net/v1" << false;
        QTest::newRow("credentials in the address") << "http://user:pw@127.0.0.1/v1" << false;
        QTest::newRow("empty") << "" << false;
    }

    void parsesBaseUrl()
    {
        QFETCH(QString, text);
        // Checks just whether the text is accepted, not the URL that comes out of it.
        QTEST(OpenAiCompatibleService::parseBaseUrl(text).has_value(), "valid");
    }
};

} // namespace tarvik_tests::openai_compatible_service_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::openai_compatible_service_test::OpenAiCompatibleServiceTest)
#include "openai_compatible_service_test.moc"
