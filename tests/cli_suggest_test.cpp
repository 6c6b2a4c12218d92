// End-to-end test of `tarvik-cli suggest`: the built program runs against the
// loopback server playing the Messages API, on real JPEGs made here.

#include "host/settings_preference_store.h"
#include "services/ai/api_key_service.h"
#include "services/platform/preferences_service.h"
#include "support/cli_run.h"
#include "support/fixture_files.h"
#include "support/loopback_http_server.h"
#include "support/models_api.h"
#include "support/secret_tool.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tarvik_tests::cli_suggest_test {

using namespace tarvik;

using Json = nlohmann::ordered_json;
using Response = LoopbackHttpServer::Response;

namespace {

const QString kKey = QStringLiteral("sk-ant-test-4f9c2e");

Response answer(const std::string &text)
{
    Json body;
    body["content"] = Json::array({Json{{"type", "text"}, {"text", text}}});
    body["usage"] = Json{{"input_tokens", 100}, {"output_tokens", 10}};
    body["stop_reason"] = "end_turn";
    return Response::json(QByteArray::fromStdString(body.dump()));
}

// What the model says to each kind of request the engine sends.
Response scriptedAnswer(const LoopbackHttpServer::Request &request)
{
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const std::string system = body.value("system", std::string());
    const std::string text = body["messages"].back()["content"].back().value("text", std::string());
    if (system.starts_with("You are a thoughtful writer"))
        return answer("the story");
    if (system.starts_with("You are extracting structured people data"))
        return answer(R"([{"name":"Jorvi","description":"tall"}])");
    if (text.starts_with("Image ")) {
        const std::string number = text.substr(6, text.find(' ', 6) - 6);
        return answer(Json{{"filename", "picture " + number},
                           {"people", Json::array({"Jorvi"})},
                           {"location", "harbour"},
                           {"confidence", "high"}}
                          .dump());
    }
    return answer("a summary");
}

} // namespace

class CliSuggestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { SecretTool::clearApiKey(); }

    void suggest_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("secondBroken");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("statuses");

        QTest::newRow("two images") << true << false << 0
                                    << QStringList{"processing", "completed", "processing",
                                                   "completed", "done"};
        QTest::newRow("a broken image fails alone")
            << true << true << 1
            << QStringList{"processing", "completed", "processing", "error", "done"};
        QTest::newRow("no key") << false << false << 2 << QStringList{};
    }

    void suggest()
    {
        QFETCH(bool, withKey);
        QFETCH(bool, secondBroken);
        QFETCH(int, exitCode);
        QFETCH(QStringList, statuses);

        QTemporaryDir dir;
        QTemporaryDir config;
        for (const char *name : {"beach.jpg", "dinner.jpg"}) {
            QImage image(32, 24, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QVERIFY(image.save(dir.filePath(QString::fromLatin1(name)), "jpeg"));
        }
        if (secondBroken) {
            QFile broken(dir.filePath(QStringLiteral("dinner.jpg")));
            QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate)); // zero bytes
        }
        const QStringList before = QDir(dir.path()).entryList(QDir::Files, QDir::Name);

        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setHandler(scriptedAnswer);

        QProcessEnvironment env;
        env.insert(QStringLiteral("TARVIK_API_BASE_URL"), server.url().toString());
        // Empty: the variable is removed, so only a key given here is seen.
        env.insert(QStringLiteral("ANTHROPIC_API_KEY"), withKey ? kKey : QString());
        // The server answers from this process's event loop, which the run keeps going.
        const CliRun run = CliRun::start(
            QStringLiteral(TARVIK_CLI), dir.path(), config.path(),
            {QStringLiteral("suggest"), QStringLiteral("beach.jpg"), QStringLiteral("dinner.jpg"),
             QStringLiteral("--batch-size"), QStringLiteral("5"), QStringLiteral("--model"),
             QStringLiteral("model-x"), QStringLiteral("--context"), QStringLiteral("a holiday")},
            env);
        const QByteArray out = run.out;
        const QByteArray err = run.err;
        QCOMPARE(run.exitCode, exitCode);

        QVERIFY(!out.contains(kKey.toUtf8()));
        QVERIFY(!err.contains(kKey.toUtf8()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), before);

        if (!withKey) {
            QVERIFY(out.isEmpty());
            QVERIFY(err.contains("ANTHROPIC_API_KEY"));
            QVERIFY(server.requests().isEmpty());
            return;
        }

        QVERIFY(!server.requests().isEmpty());
        for (const LoopbackHttpServer::Request &request : server.requests()) {
            QCOMPARE(request.header("x-api-key"), kKey.toUtf8());
            QVERIFY(Json::parse(request.body.toStdString())["model"] == "model-x");
        }
        QVERIFY(server.requests().first().body.contains("a holiday"));

        QList<Json> records;
        QStringList seen;
        for (const QByteArray &line : out.split('\n')) {
            if (line.isEmpty())
                continue;
            const Json record = Json::parse(line.toStdString(), nullptr, false);
            QVERIFY2(record.is_object(), line.constData());
            records << record;
            seen << QString::fromStdString(record["status"].get<std::string>());
        }
        QCOMPARE(seen, statuses);
        for (const Json &record : records) {
            for (const char *key : {"status", "index", "fileName", "suggestion", "error", "cost"})
                QVERIFY2(record.contains(key), key);
        }

        Json first = records[1]; // copies: a missing key reads as null
        QVERIFY(first["index"] == 0);
        QVERIFY(first["fileName"] == "beach.jpg");
        QVERIFY(first["suggestion"]["filename"] == "picture 1");
        QVERIFY(first["suggestion"]["people"] == Json::array({"Jorvi"}));
        QVERIFY(first["suggestion"]["location"] == "harbour");
        QVERIFY(first["suggestion"]["confidence"] == "high");
        QVERIFY(first["suggestion"]["originalPath"] == dir.filePath("beach.jpg").toStdString());
        QVERIFY(first["error"].is_null());
        QVERIFY(first["cost"].get<double>() > 0);

        Json second = records[3];
        QVERIFY(second["index"] == 1);
        QVERIFY(second["fileName"] == "dinner.jpg");
        if (secondBroken) {
            QVERIFY(second["suggestion"].is_null());
            QVERIFY(second["error"].is_string());
        } else {
            QVERIFY(second["suggestion"]["filename"] == "picture 2");
        }

        Json done = records.last();
        QVERIFY(done["narrative"] == "the story");
        QCOMPARE(done["people"].size(), 1u);
        QVERIFY(done["people"][0]["name"] == "Jorvi");
    }

    // `suggest --apply`: the analysis without questions, then every suggestion
    // applied by the window's rules, one line per file, and the narrative beside
    // the photos. The stored model choice goes through the same resolution.
    void applyEndToEnd()
    {
        QTemporaryDir dir;
        QTemporaryDir config;
        QTemporaryDir cache;
        const QString tagged = FixtureFiles::makeJpeg(dir.path(), QStringLiteral("IMG_0042.JPG"));
        QVERIFY(FixtureFiles::exiftool(
            tagged, {QStringLiteral("-DateTimeOriginal=2003:06:14 10:30:00")}));
        FixtureFiles::makeJpeg(dir.path(), QStringLiteral("dinner.jpg"));
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("broken.jpg")), QByteArray()));

        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ModelsApi::serve(server);
        server.setHandler([](const LoopbackHttpServer::Request &request) {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            const std::string text =
                body["messages"].back()["content"].back().value("text", std::string());
            if (text.starts_with("Image 1 "))
                return answer(R"({"filename":"jorvi-graduation-ceremony",)"
                              R"("date_estimate":"late 1990s",)"
                              R"("people":["Jorvi"],"confidence":"high"})");
            if (text.starts_with("Image 2 "))
                return answer(R"({"filename":"dinner/party: night","date_estimate":"late 1990s",)"
                              R"("activity":"dinner","confidence":"low"})");
            return scriptedAnswer(request);
        });

        QProcessEnvironment env;
        env.insert(QStringLiteral("TARVIK_API_BASE_URL"), server.url().toString());
        env.insert(QStringLiteral("ANTHROPIC_API_KEY"), kKey);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        const CliRun run = CliRun::start(
            QStringLiteral(TARVIK_CLI), dir.path(), config.path(),
            {QStringLiteral("suggest"), QStringLiteral("--apply"), QStringLiteral("IMG_0042.JPG"),
             QStringLiteral("dinner.jpg"), QStringLiteral("broken.jpg")},
            env);
        QCOMPARE(run.exitCode, 1); // the broken image
        QCOMPARE(run.out, QByteArray("IMG_0042.JPG -> 2003-06-14 - jorvi-graduation-ceremony.jpg\n"
                                     "dinner.jpg -> 1997 - dinner-party- night.jpg\n"));
        QVERIFY2(run.err.contains("broken.jpg: Could not decode image"), run.err.constData());
        QVERIFY(!run.err.contains(kKey.toUtf8()));

        QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
                 (QStringList{"1997 - dinner-party- night.jpg",
                              "2003-06-14 - jorvi-graduation-ceremony.jpg",
                              "_AI_Photo_Narrative.md", "broken.jpg"}));
        QCOMPARE(FixtureFiles::read(dir.filePath(QStringLiteral("_AI_Photo_Narrative.md"))),
                 QByteArray("the story"));
        const QString dinner = dir.filePath(QStringLiteral("1997 - dinner-party- night.jpg"));
        const auto tag = [&dinner](const char *name) {
            return FixtureFiles::exiftoolOutput(
                       {QStringLiteral("-s3"), QLatin1Char('-') + QLatin1String(name), dinner})
                .trimmed();
        };
        QCOMPARE(tag("DateTimeOriginal"), QByteArray("1997:07:01 12:00:00"));
        QCOMPARE(tag("IPTC:Headline"), QByteArray("dinner-party- night"));
        QCOMPARE(QFileInfo(dinner).lastModified(), QDateTime(QDate(1997, 7, 1), QTime(12, 0)));

        // The stored default names a retired model; the run used its family's newest.
        QCOMPARE(server.routedRequests().size(), 1);
        QVERIFY(!server.requests().isEmpty());
        for (const LoopbackHttpServer::Request &request : server.requests())
            QVERIFY(Json::parse(request.body.toStdString())["model"] == "claude-sonnet-5-5");
    }

    // A link in the narrative's place is never written through: the photos are
    // renamed, the link and what it points at stay as they were, the run fails.
    void applyRefusesALinkInTheNarrativesPlace()
    {
        QTemporaryDir top;
        QTemporaryDir config;
        QTemporaryDir cache;
        QVERIFY(QDir(top.path()).mkpath(QStringLiteral("photos")));
        QVERIFY(QDir(top.path()).mkpath(QStringLiteral("other")));
        const QString folder = top.filePath(QStringLiteral("photos"));
        const QString victim = top.filePath(QStringLiteral("other/victim.txt"));
        QVERIFY(FixtureFiles::write(victim, "victim"));
        const QString narrative = folder + QStringLiteral("/_AI_Photo_Narrative.md");
        QVERIFY(QFile::link(QStringLiteral("../other/victim.txt"), narrative));
        FixtureFiles::makeJpeg(folder, QStringLiteral("dinner.jpg"));

        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ModelsApi::serve(server);
        server.setHandler([](const LoopbackHttpServer::Request &request) {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            const std::string text =
                body["messages"].back()["content"].back().value("text", std::string());
            if (text.starts_with("Image 1 "))
                return answer(R"({"filename":"dinner","confidence":"low"})");
            return scriptedAnswer(request);
        });
        QProcessEnvironment env;
        env.insert(QStringLiteral("TARVIK_API_BASE_URL"), server.url().toString());
        env.insert(QStringLiteral("ANTHROPIC_API_KEY"), kKey);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        const CliRun run = CliRun::start(
            QStringLiteral(TARVIK_CLI), folder, config.path(),
            {QStringLiteral("suggest"), QStringLiteral("--apply"), QStringLiteral("dinner.jpg")},
            env);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("_AI_Photo_Narrative.md: the narrative was not saved"),
                 run.err.constData());
        QCOMPARE(FixtureFiles::read(victim), QByteArray("victim"));
        QVERIFY(QFileInfo(narrative).isSymLink());
    }

    // A chat-completions server names the photos without a key; a second run
    // over the unchanged photos is answered from the cache and sends nothing,
    // also when it applies the names; --no-cache sends them again.
    void compatibleServerEndToEnd()
    {
        QTemporaryDir dir;
        QTemporaryDir config;
        QTemporaryDir cache;
        for (const char *name : {"beach.jpg", "dinner.jpg"})
            QVERIFY(!FixtureFiles::makeJpeg(dir.path(), QString::fromLatin1(name)).isEmpty());
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([](const LoopbackHttpServer::Request &request) {
            const Json body = Json::parse(request.body.toStdString(), nullptr, false);
            const Json &content = body["messages"].back()["content"];
            const std::string text = content.back().value("text", std::string());
            std::string reply = "a summary";
            if (text.starts_with("Image "))
                reply = Json{{"filename", "picture " + text.substr(6, text.find(' ', 6) - 6)},
                               {"confidence", "high"}}
                              .dump();
            Json answer;
            answer["choices"] = Json::array({Json{{"message", {{"content", reply}}}}});
            answer["usage"] = Json{{"prompt_tokens", 900}, {"completion_tokens", 30}};
            return Response::json(QByteArray::fromStdString(answer.dump()));
        });

        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        env.insert(QStringLiteral("ANTHROPIC_API_KEY"), kKey); // never sent to this server
        const QStringList common{QStringLiteral("suggest"), QStringLiteral("--provider"),
                                 QStringLiteral("openai-compatible"), QStringLiteral("--endpoint"),
                                 server.url().toString() + QStringLiteral("/v1"),
                                 QStringLiteral("--model"), QStringLiteral("llava:13b")};
        const QStringList files{QStringLiteral("beach.jpg"), QStringLiteral("dinner.jpg")};
        const CliRun first =
            CliRun::start(QStringLiteral(TARVIK_CLI), dir.path(), config.path(), common + files, env);
        QVERIFY2(first.exitCode == 0, first.err.constData());
        QVERIFY2(first.out.contains(R"("filename":"picture 2")"), first.out.constData());
        QVERIFY(first.out.contains(R"("cost":0.0)"));
        int images = 0;
        for (const LoopbackHttpServer::Request &request : server.requests()) {
            QCOMPARE(request.target, QByteArray("/v1/chat/completions"));
            QVERIFY(request.header("authorization").isEmpty());
            QVERIFY(!request.body.contains(kKey.toUtf8()));
            const Json body = Json::parse(request.body.toStdString());
            QVERIFY(body["model"] == "llava:13b");
            QVERIFY(body["messages"][0]["role"] == "system");
            const std::string text =
                body["messages"].back()["content"].back().value("text", std::string());
            if (text.starts_with("Image ")) { // the photo asked about goes as a data URL
                ++images;
                QVERIFY(body["messages"].back()["content"][0]["image_url"]["url"]
                            .get<std::string>()
                            .starts_with("data:image/jpeg;base64,/9j/"));
            }
        }
        QCOMPARE(images, 2);

        const qsizetype sent = server.requests().size();
        const CliRun again = CliRun::start(QStringLiteral(TARVIK_CLI), dir.path(), config.path(),
                                           common + QStringList{"--apply"} + files, env);
        QVERIFY2(again.exitCode == 0, again.err.constData());
        QCOMPARE(server.requests().size(), sent); // nothing sent at all
        QVERIFY2(again.out.contains("beach.jpg -> ") && again.out.contains("picture 1"),
                 again.out.constData());
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("beach.jpg"))));

        const QStringList renamed = QDir(dir.path()).entryList({QStringLiteral("*.jpg")});
        const CliRun fresh = CliRun::start(QStringLiteral(TARVIK_CLI), dir.path(), config.path(),
                                           common + QStringList{"--no-cache"} + renamed, env);
        QCOMPARE(fresh.exitCode, 0);
        QVERIFY(server.requests().size() > sent);
    }

    // What a local model says around its JSON is read past; a value of the wrong
    // shape and an error object are still refused, each with its reason.
    void compatibleServerAnswers_data()
    {
        QTest::addColumn<QByteArray>("content"); // the model's text; empty: `body` as it is
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("expected"); // in the output (exit 0) or the errors
        QTest::addColumn<bool>("apply");
        const QByteArray object = R"({"filename":"Harbour at dawn","confidence":"high"})";
        QTest::newRow("prose before and after")
            << "Sure! " + object + " Hope this helps." << QByteArray() << 0
            << QByteArray("Harbour at dawn") << true;
        QTest::newRow("a sentence, then a fence")
            << "Here you go:\n```json\n" + object + "\n```\nAnything else?" << QByteArray() << 0
            << QByteArray("Harbour at dawn") << true;
        QTest::newRow("wrong shape") << QByteArray(R"(The name: {"filename": 7})") << QByteArray()
                                     << 1 << QByteArray("beach.jpg: the AI's answer could not be "
                                                        "read; left as it was") << true;
        // Only shown: a run without a single suggestion did not do what was asked.
        QTest::newRow("wrong shape, only shown")
            << QByteArray(R"(The name: {"filename": 7})") << QByteArray() << 1
            << QByteArray("suggest: no name was suggested for any file") << false;
        QTest::newRow("error object")
            << QByteArray() << QByteArray(R"({"error":{"message":"model 'llava' is not loaded"}})")
            << 1 << QByteArray("model 'llava' is not loaded") << true;
    }

    void compatibleServerAnswers()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, body);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, expected);
        QFETCH(bool, apply);
        QTemporaryDir dir;
        QTemporaryDir config;
        QVERIFY(!FixtureFiles::makeJpeg(dir.path(), QStringLiteral("beach.jpg")).isEmpty());
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.setHandler([content, body](const LoopbackHttpServer::Request &request) {
            if (content.isEmpty())
                return Response::json(body);
            const Json sent = Json::parse(request.body.toStdString(), nullptr, false);
            const std::string text =
                sent["messages"].back()["content"].back().value("text", std::string());
            Json answer;
            answer["choices"] = Json::array({Json{
                {"message",
                 {{"content", text.starts_with("Image ") ? content.toStdString() : "a summary"}}}}});
            return Response::json(QByteArray::fromStdString(answer.dump()));
        });
        QStringList arguments{QStringLiteral("suggest"), QStringLiteral("--provider"),
                              QStringLiteral("openai-compatible"), QStringLiteral("--endpoint"),
                              server.url().toString() + QStringLiteral("/v1"),
                              QStringLiteral("--model"), QStringLiteral("llava"),
                              QStringLiteral("beach.jpg")};
        if (apply)
            arguments.insert(1, QStringLiteral("--apply"));
        const CliRun run =
            CliRun::start(QStringLiteral(TARVIK_CLI), dir.path(), config.path(), arguments);
        QCOMPARE(run.exitCode, exitCode);
        const QByteArray &said = exitCode == 0 ? run.out : run.err;
        QVERIFY2(said.contains(expected), (run.out + run.err).constData());
        QCOMPARE(QFile::exists(dir.filePath(QStringLiteral("beach.jpg"))), exitCode != 0 || !apply);
    }

    // A budget stops the run before the request that could pass it: the line
    // on standard error, exit 1; a budget that is no amount is a usage error.
    void budget_data()
    {
        QTest::addColumn<QString>("budget");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("stops after three")
            << "0.30" << 1 << 3 << QByteArray("Budget of $0.30 reached after 3 images\n");
        QTest::newRow("not a number") << "lots" << 2 << 0 << QByteArray("--budget expects");
        QTest::newRow("negative") << "-1" << 2 << 0 << QByteArray("--budget expects");
    }

    void budget()
    {
        QFETCH(QString, budget);
        QFETCH(int, exitCode);
        QFETCH(int, requests);
        QFETCH(QByteArray, error);
        QTemporaryDir dir;
        QTemporaryDir config;
        QStringList files;
        for (int i = 1; i <= 5; ++i) {
            files << QStringLiteral("IMG_%1.jpg").arg(i);
            QVERIFY(!FixtureFiles::makeJpeg(dir.path(), files.last()).isEmpty());
        }
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ModelsApi::serve(server);
        // $0.06 an answer: 10,000 tokens in and 2,000 out at $3 and $15 a million.
        server.setHandler([](const LoopbackHttpServer::Request &request) {
            Response reply = scriptedAnswer(request);
            Json body = Json::parse(reply.body.toStdString());
            body["usage"] = Json{{"input_tokens", 10000}, {"output_tokens", 2000}};
            reply.body = QByteArray::fromStdString(body.dump());
            return reply;
        });
        QProcessEnvironment env;
        env.insert(QStringLiteral("TARVIK_API_BASE_URL"), server.url().toString());
        env.insert(QStringLiteral("ANTHROPIC_API_KEY"), kKey);
        const CliRun run =
            CliRun::start(QStringLiteral(TARVIK_CLI), dir.path(), config.path(),
                          QStringList{"suggest", "--budget", budget} + files, env);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(error), run.err.constData());
        QCOMPARE(server.requests().size(), requests);
        if (requests > 0) {
            QVERIFY(run.out.contains(R"("stopped":"Budget of $0.30 reached after 3 images")"));
            QCOMPARE(run.out.count(R"("status":"completed")"), 3);
        }
    }

    // --remember-people merges the people the run named into the window's memory,
    // by the review dialog's rule: a known name (any case) is replaced in place.
    // Without it the memory stays as it was.
    void rememberPeople_data()
    {
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QStringList>("expected"); // "name: description"
        QTest::newRow("remember") << true << QStringList{"Jorvi: tall", "Ada: short"};
        QTest::newRow("not asked") << false << QStringList{"JORVI: old", "Ada: short"};
    }

    void rememberPeople()
    {
        QFETCH(bool, remember);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        QTemporaryDir config;
        QTemporaryDir cache;
        FixtureFiles::makeJpeg(dir.path(), QStringLiteral("beach.jpg"));
        const QString settingsFile = config.filePath(QStringLiteral("Tarvik/Tarvik.conf"));
        {
            SettingsPreferenceStore store(settingsFile);
            store.write(QStringLiteral("person_profiles"),
                        QStringLiteral(R"([{"name":"JORVI","description":"old"},)"
                                       R"({"name":"Ada","description":"short"}])"));
        }
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ModelsApi::serve(server);
        server.setHandler(scriptedAnswer);

        QProcessEnvironment env;
        env.insert(QStringLiteral("TARVIK_API_BASE_URL"), server.url().toString());
        env.insert(QStringLiteral("ANTHROPIC_API_KEY"), kKey);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        QStringList arguments{QStringLiteral("suggest"), QStringLiteral("beach.jpg")};
        if (remember)
            arguments << QStringLiteral("--remember-people");
        const CliRun run =
            CliRun::start(QStringLiteral(TARVIK_CLI), dir.path(), config.path(), arguments, env);
        QCOMPARE(run.exitCode, 0);
        // The stored people reach the model as known people either way.
        QVERIFY(!server.requests().isEmpty());
        QVERIFY(server.requests().constFirst().body.contains("JORVI"));

        SettingsPreferenceStore store(settingsFile);
        const QVariantMap stored = QCoro::waitFor(store.loadAll());
        const Json people =
            Json::parse(stored.value(QStringLiteral("person_profiles")).toString().toStdString());
        QStringList names;
        for (const Json &person : people)
            names << QString::fromStdString(person["name"].get<std::string>() + ": "
                                            + person["description"].get<std::string>());
        QCOMPARE(names, expected);
    }

    // The key the window saves is the one the command line sends; the
    // environment's key, when given, comes first.
    void keyFromTheCredentialStore_data()
    {
        QTest::addColumn<QString>("environment"); // "" for unset
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("stored key") << QString() << QByteArray("sk-ant-from-store");
        QTest::newRow("environment first") << kKey << kKey.toUtf8();
    }

    // The AI command's library is a file of its own beside the program. A copy
    // of the program without it still runs every other command and says what is
    // missing instead of crashing.
    void withoutItsLibrary()
    {
        QTemporaryDir dir;
        QTemporaryDir config;
        const QString program = dir.filePath(QStringLiteral("tarvik-cli"));
        QVERIFY(QFile::copy(QStringLiteral(TARVIK_CLI), program));
        QVERIFY(FixtureFiles::write(dir.filePath(QStringLiteral("beach.jpg")), "x"));

        const CliRun help = CliRun::start(program, dir.path(), config.path(), {"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("suggest     Asks the AI engine for names"));

        const CliRun run = CliRun::start(program, dir.path(), config.path(),
                                         {QStringLiteral("suggest"), QStringLiteral("beach.jpg")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err == QByteArray(
                     "tarvik-cli: suggest: the command's library libtarvik-cli-suggest.so "
                     "could not be loaded\n"),
                 run.err.constData());
        QVERIFY(run.out.isEmpty());

        const CliRun list = CliRun::start(program, dir.path(), config.path(),
                                          {QStringLiteral("list"), dir.path()});
        QCOMPARE(list.exitCode, 0);
        QVERIFY(list.out.startsWith("beach.jpg\t"));
    }

    void keyFromTheCredentialStore()
    {
        QFETCH(QString, environment);
        QFETCH(QByteArray, sent);

        PreferencesService preferences;
        ApiKeyService keys(preferences);
        QVERIFY(QCoro::waitFor(keys.setApiKey(QStringLiteral("sk-ant-from-store"))).saved);

        QTemporaryDir dir;
        QTemporaryDir config;
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(dir.filePath(QStringLiteral("beach.jpg")), "jpeg"));
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        ModelsApi::serve(server);
        server.setHandler(scriptedAnswer);

        QTemporaryDir cache; // each row's answers are its own
        QProcess process;
        process.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        env.insert(QStringLiteral("TARVIK_API_BASE_URL"), server.url().toString());
        env.remove(QStringLiteral("ANTHROPIC_API_KEY"));
        if (!environment.isEmpty())
            env.insert(QStringLiteral("ANTHROPIC_API_KEY"), environment);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(TARVIK_CLI),
                      {QStringLiteral("suggest"), QStringLiteral("beach.jpg")});
        QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
        QCOMPARE(process.exitCode(), 0);
        const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY(!output.contains("sk-ant-from-store"));
        QVERIFY(!server.requests().isEmpty());
        for (const LoopbackHttpServer::Request &request : server.requests())
            QCOMPARE(request.header("x-api-key"), sent);
    }
};

} // namespace tarvik_tests::cli_suggest_test

TARVIK_TEST_MAIN(tarvik_tests::cli_suggest_test::CliSuggestTest)
#include "cli_suggest_test.moc"
