#include "models/anthropic_api_exception.h"
#include "services/ai/anthropic_service.h"
#include "support/loopback_http_server.h"
#include "support/test_main.h"

#include <QCoroTask>
#include <QTest>
#include <QTimer>

#include <variant>

namespace tarvik_tests::anthropic_service_test {

using namespace tarvik;

using Response = LoopbackHttpServer::Response;
using namespace std::chrono_literals;

namespace {

const QString apiKey = QStringLiteral("sk-test-secret-4711");

struct Outcome
{
    std::optional<AnthropicResponse> response;
    std::optional<AnthropicApiException> apiError;
    std::optional<QString> otherError;
};

Outcome send(const AnthropicService &service, const QList<AnthropicMessage> &messages = {},
             std::stop_token abort = {})
{
    Outcome outcome;
    auto task = [&]() -> QCoro::Task<> {
        try {
            const QString model = QStringLiteral("model-x");
            const QString system = QStringLiteral("be brief");
            QCoro::Task<AnthropicResponse> sending = service.sendMessage(model, 1024, messages, system, abort);
            outcome.response = co_await sending;
        } catch (const AnthropicApiException &e) {
            outcome.apiError = e;
        } catch (const std::exception &e) {
            outcome.otherError = QString::fromUtf8(e.what());
        }
    };
    QCoro::waitFor(task());
    return outcome;
}

Response withHeader(Response r, const QByteArray &name, const QByteArray &value)
{
    r.headers.append({name, value});
    return r;
}

} // namespace

class AnthropicServiceTest : public QObject
{
    Q_OBJECT
    LoopbackHttpServer *m_server = nullptr;

private Q_SLOTS:
    void init()
    {
        m_server = new LoopbackHttpServer(this);
        QVERIFY(m_server->listen());
        qputenv("TARVIK_API_BASE_URL", m_server->url().toString().toUtf8());
    }
    void cleanup() { delete m_server; }

    void readsAnswer_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("inputTokens");
        QTest::addColumn<qint64>("outputTokens");
        QTest::newRow("text blocks around another kind")
            << Response::json(R"({"content":[{"type":"text","text":"ab"},{"type":"tool_use","id":"t"},
                {"type":"text","text":"cd"}],"usage":{"input_tokens":12,"output_tokens":3},
                "stop_reason":"end_turn"})")
            << "abcd" << qint64(12) << qint64(3);
        QTest::newRow("empty content")
            << Response::json(R"({"content":[],"usage":{"input_tokens":5,"output_tokens":0},
                "stop_reason":null})")
            << "" << qint64(5) << qint64(0);
        QTest::newRow("fenced JSON stays as written")
            << Response::json("{\"content\":[{\"type\":\"text\",\"text\":\"```json\\n{}\\n```\"}],"
                              "\"usage\":{\"input_tokens\":1,\"output_tokens\":2}}")
            << "```json\n{}\n```" << qint64(1) << qint64(2);
        QTest::newRow("truncated answer is still an answer")
            << Response::json(R"({"content":[{"type":"text","text":"half"}],
                "usage":{"input_tokens":1,"output_tokens":1024},"stop_reason":"max_tokens"})")
            << "half" << qint64(1) << qint64(1024);
        Response latin1 = Response::json("{\"content\":[{\"type\":\"text\",\"text\":\"caf\xe9\"}],"
                                         "\"usage\":{\"input_tokens\":1,\"output_tokens\":1}}");
        latin1.headers = {{"Content-Type", "application/json; charset=ISO-8859-1"}};
        QTest::newRow("charset from the header") << latin1 << QStringLiteral("caf\u00e9") << qint64(1)
                                                 << qint64(1);
        QTest::newRow("invalid UTF-8 is replaced, not fatal")
            << Response::json("{\"content\":[{\"type\":\"text\",\"text\":\"a\xff\xfe" "b\"}],"
                              "\"usage\":{\"input_tokens\":1,\"output_tokens\":1}}")
            << QStringLiteral("a\ufffd\ufffdb") << qint64(1) << qint64(1);
    }

    void readsAnswer()
    {
        QFETCH(Response, response);
        QFETCH(QString, text);
        m_server->enqueue(response);
        const Outcome outcome = send(AnthropicService(apiKey));
        QVERIFY2(outcome.response, qPrintable(outcome.otherError.value_or(QString())));
        QCOMPARE(outcome.response->text, text);
        QTEST(outcome.response->inputTokens, "inputTokens");
        QTEST(outcome.response->outputTokens, "outputTokens");
    }

    void raisesForStatus_data()
    {
        QTest::addColumn<Response>("response");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("retryAfter"); // -1: absent

        const QByteArray rateLimited = R"({"error":{"type":"rate_limit_error","message":"slow down"}})";
        QTest::newRow("429 with retry-after")
            << withHeader(Response::json(rateLimited, 429), "retry-after", "7") << 429 << "slow down" << 7;
        QTest::newRow("429 retry-after header name in capitals")
            << withHeader(Response::json(rateLimited, 429), "Retry-After", "+12") << 429 << "slow down"
            << 12;
        QTest::newRow("429 retry-after not an integer")
            << withHeader(Response::json(rateLimited, 429), "retry-after", "7.5") << 429 << "slow down"
            << -1;
        QTest::newRow("429 retry-after as a date")
            << withHeader(Response::json(rateLimited, 429), "retry-after",
                          "Wed, 21 Oct 2015 07:28:00 GMT")
            << 429 << "slow down" << -1;
        QTest::newRow("429 without retry-after") << Response::json(rateLimited, 429) << 429 << "slow down"
                                                 << -1;
        QTest::newRow("503 ignores retry-after")
            << withHeader(Response::json(R"({"error":{"message":"busy"}})", 503), "retry-after", "7")
            << 503 << "busy" << -1;
        QTest::newRow("400 error object")
            << Response::json(R"({"type":"error","error":{"type":"invalid_request_error","message":"x"}})",
                              400)
            << 400 << "x" << -1;
        QTest::newRow("401 wrong key")
            << Response::json(R"({"error":{"type":"authentication_error","message":"invalid x-api-key"}})",
                              401)
            << 401 << "invalid x-api-key" << -1;
        Response html;
        html.status = 500;
        html.reason = "Internal Server Error";
        html.headers = {{"Content-Type", "text/html"}};
        html.body = "<html><body>oops</body></html>";
        QTest::newRow("500 HTML body gives the reason phrase") << html << 500 << "Internal Server Error"
                                                               << -1;
        Response messageNotText = Response::json(R"({"error":{"message":42}})", 400);
        messageNotText.reason = "Bad Request";
        QTest::newRow("message that is not text") << messageNotText << 400 << "Bad Request" << -1;
        Response errorNotObject = Response::json(R"({"error":"nope"})", 404);
        errorNotObject.reason = "Not Found";
        QTest::newRow("error that is not an object") << errorNotObject << 404 << "Not Found" << -1;
        Response redirect;
        redirect.status = 307;
        redirect.reason = "Temporary Redirect";
        redirect.headers = {{"Location", "http://127.0.0.2:9/elsewhere"}};
        QTest::newRow("redirect is not followed") << redirect << 307 << "Temporary Redirect" << -1;
    }

    void raisesForStatus()
    {
        QFETCH(Response, response);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, retryAfter);
        m_server->enqueue(response);
        const Outcome outcome = send(AnthropicService(apiKey));
        QVERIFY2(outcome.apiError, qPrintable(outcome.otherError.value_or(QStringLiteral("answered"))));
        QCOMPARE(outcome.apiError->statusCode(), status);
        QCOMPARE(outcome.apiError->message(), message);
        QCOMPARE(outcome.apiError->retryAfter().has_value(), retryAfter >= 0);
        if (retryAfter >= 0)
            QCOMPARE(outcome.apiError->retryAfter()->count(), retryAfter);
        QCOMPARE(outcome.apiError->toString(),
                 QStringLiteral("AnthropicApiException(%1): ").arg(status) + message);
        QCOMPARE(m_server->requests().size(), 1);
    }

    void otherFailuresAreNotApiErrors_data()
    {
        QTest::addColumn<Response>("response");
        QTest::newRow("200 body not JSON") << Response::json("<html>hello</html>");
        QTest::newRow("200 without content") << Response::json(R"({"usage":{"input_tokens":1,"output_tokens":1}})");
        QTest::newRow("content not a list")
            << Response::json(R"({"content":"hi","usage":{"input_tokens":1,"output_tokens":1}})");
        QTest::newRow("token count not an integer")
            << Response::json(R"({"content":[],"usage":{"input_tokens":1.5,"output_tokens":1}})");
        QTest::newRow("token count as text")
            << Response::json(R"({"content":[],"usage":{"input_tokens":"1","output_tokens":1}})");
        QTest::newRow("stop_reason a number")
            << Response::json(R"({"content":[],"usage":{"input_tokens":1,"output_tokens":1},"stop_reason":3})");
        QTest::newRow("text member a number")
            << Response::json(R"({"content":[{"type":"text","text":5}],"usage":{"input_tokens":1,"output_tokens":1}})");
        Response dropped;
        dropped.dropConnection = true;
        QTest::newRow("dropped connection") << dropped;
    }

    void otherFailuresAreNotApiErrors()
    {
        QFETCH(Response, response);
        m_server->enqueue(response);
        m_server->enqueue(response); // should the client try again on its own
        const Outcome outcome = send(AnthropicService(apiKey));
        QVERIFY(!outcome.response);
        QVERIFY(!outcome.apiError);
        QVERIFY(outcome.otherError);
        QVERIFY(!outcome.otherError->isEmpty());
        QVERIFY(!outcome.otherError->contains(apiKey));
    }

    // An answer that never ends is cut off at the cap while it arrives.
    void endlessAnswerIsCutOffAtTheCap()
    {
        Response endless = Response::json(QByteArray(1 << 20, ' '));
        endless.endless = true;
        m_server->enqueue(endless);
        const Outcome outcome = send(AnthropicService(apiKey));
        QVERIFY(!outcome.response);
        QVERIFY(outcome.otherError);
        QVERIFY2(outcome.otherError->contains(QLatin1String("too large")),
                 qPrintable(*outcome.otherError));
        QVERIFY(m_server->endlessBytesSent() < 2 * AnthropicService::maxAnswerBytes);
        QTRY_COMPARE(m_server->endlessOpen(), 0);
    }

    void requestThatNeverAnswersTimesOut()
    {
        Response silent;
        silent.neverAnswer = true;
        m_server->enqueue(silent);
        AnthropicService service(apiKey);
        service.setRequestTimeout(200ms);
        const Outcome outcome = send(service);
        QVERIFY(outcome.otherError);
        QVERIFY(outcome.otherError->contains(QLatin1String("did not answer")));
    }

    void abortEndsRequestAtOnce()
    {
        Response silent;
        silent.neverAnswer = true;
        m_server->enqueue(silent);
        std::stop_source stop;
        connect(m_server, &LoopbackHttpServer::requestReceived, this, [&] { stop.request_stop(); });
        const Outcome outcome = send(AnthropicService(apiKey), {}, stop.get_token());
        QVERIFY(outcome.otherError);
        QVERIFY(!outcome.response);
    }

    void sendsHeadersAndBodyInOrder()
    {
        m_server->enqueue(Response::json(R"({"content":[],"usage":{"input_tokens":1,"output_tokens":1}})"));
        const QList<AnthropicMessage> conversation{
            AnthropicMessage::user({AnthropicContent::imageBlock(QStringLiteral("image/jpeg"),
                                                                  QStringLiteral("QUJD")),
                                    AnthropicContent::textBlock(QStringLiteral("Image 1 of 1."))}),
            AnthropicMessage::assistantText(QStringLiteral("{\"filename\":\"a\"}")),
        };
        QVERIFY(send(AnthropicService(apiKey), conversation).response);

        QCOMPARE(m_server->requests().size(), 1);
        const LoopbackHttpServer::Request &request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/v1/messages"));
        QCOMPARE(request.header("x-api-key"), apiKey.toUtf8());
        QCOMPARE(request.header("anthropic-version"), QByteArray("2023-06-01"));
        QVERIFY(request.header("content-type").startsWith("application/json"));
        QStringList ours;
        for (const auto &header : request.headers) {
            const QByteArray name = header.first.toLower();
            if (name == "x-api-key" || name == "anthropic-version" || name == "content-type")
                ours << QString::fromLatin1(name);
        }
        QCOMPARE(ours, (QStringList{"x-api-key", "anthropic-version", "content-type"}));

        const auto body = nlohmann::ordered_json::parse(request.body.toStdString());
        QStringList members;
        for (const auto &item : body.items())
            members << QString::fromStdString(item.key());
        QCOMPARE(members, (QStringList{"model", "max_tokens", "system", "messages"}));
        QCOMPARE(body["model"].get<std::string>(), "model-x");
        QCOMPARE(body["max_tokens"].get<int>(), 1024);
        QVERIFY(body["max_tokens"].is_number_integer());
        QCOMPARE(body["system"].get<std::string>(), "be brief");
        nlohmann::ordered_json expected = nlohmann::ordered_json::parse(
            R"([{"role":"user","content":[
                {"type":"image","source":{"type":"base64","media_type":"image/jpeg","data":"QUJD"}},
                {"type":"text","text":"Image 1 of 1."}]},
                {"role":"assistant","content":[{"type":"text","text":""}]}])");
        expected[1]["content"][0]["text"] = "{\"filename\":\"a\"}";
        QCOMPARE(body["messages"].dump(), expected.dump());
        QVERIFY(!request.body.contains(apiKey.toUtf8()));
    }

    void baseUrlOnlyOverHttpsOrToThisMachine_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("url");
        QTest::newRow("unset") << QString() << "https://api.anthropic.com/v1/messages";
        QTest::newRow("loopback http") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080/v1/messages";
        QTest::newRow("other https") << "https://proxy.example/x?y=1" << "https://proxy.example/v1/messages";
        QTest::newRow("plain http elsewhere") << "http://proxy.example" << "https://api.anthropic.com/v1/messages";
        QTest::newRow("not a URL") << "::::" << "https://api.anthropic.com/v1/messages";
    }

    void baseUrlOnlyOverHttpsOrToThisMachine()
    {
        QFETCH(QString, setting);
        if (setting.isNull())
            qunsetenv("TARVIK_API_BASE_URL");
        else
            qputenv("TARVIK_API_BASE_URL", setting.toUtf8());
        QTEST(AnthropicService::messagesUrl().toString(), "url");
    }

    void estimatesCost_data()
    {
        QTest::addColumn<qint64>("inputTokens");
        QTest::addColumn<qint64>("outputTokens");
        QTest::addColumn<double>("dollars");
        QTest::newRow("input only") << qint64(1'000'000) << qint64(0) << 3.0;
        QTest::newRow("output only") << qint64(0) << qint64(1'000'000) << 15.0;
        QTest::newRow("mixed") << qint64(1000) << qint64(200) << 0.006;
    }

    void estimatesCost()
    {
        QFETCH(qint64, inputTokens);
        QFETCH(qint64, outputTokens);
        QFETCH(double, dollars);
        QVERIFY(qFuzzyCompare(1 + AnthropicService::estimateCost(inputTokens, outputTokens), 1 + dollars));
    }
};

} // namespace tarvik_tests::anthropic_service_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::anthropic_service_test::AnthropicServiceTest)
#include "anthropic_service_test.moc"
