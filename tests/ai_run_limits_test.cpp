// A run's result cache and budget, end to end through the engine against
// loopback servers: answers kept and reused, keys that change with the inputs,
// a cache folder that holds rubbish, and a budget that is never passed.

#include "services/ai/ai_rename_service.h"
#include "services/ai/ai_result_cache.h"
#include "services/ai/anthropic_service.h"
#include "services/ai/openai_compatible_service.h"
#include "support/loopback_http_server.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tarvik_tests::ai_run_limits_test {

using namespace tarvik;

using Json = nlohmann::json;
using Response = LoopbackHttpServer::Response;
using Request = LoopbackHttpServer::Request;

namespace {

struct Run
{
    QList<AiRenameProgress> records;
    std::optional<QString> failure;
    bool finished = false;

    QList<AiRenameProgress> of(AiRenameStatus status) const
    {
        QList<AiRenameProgress> found;
        for (const AiRenameProgress &record : records)
            if (record.status == status)
                found << record;
        return found;
    }
};

Run run(AiRenameService &service, const QList<FileItem> &images, const QString &model,
        const std::optional<QString> &context = std::nullopt,
        const QList<PersonProfile> &people = {})
{
    Run result;
    QObject::connect(&service, &AiRenameService::progress, &service,
                     [&](const AiRenameProgress &record) { result.records << record; });
    QObject::connect(&service, &AiRenameService::failed, &service,
                     [&](const QString &error) { result.failure = error; });
    QObject::connect(&service, &AiRenameService::finished, &service,
                     [&] { result.finished = true; });
    service.processImages(10, false, images, true, people, 512, model, context);
    if (!QTest::qWaitFor([&] { return result.finished; }, 30000))
        qWarning("the run did not end");
    QObject::disconnect(&service, nullptr, &service, nullptr);
    return result;
}

std::string lastText(const Json &body)
{
    const Json &content = body["messages"].back()["content"];
    return content.is_array() ? content.back().value("text", std::string())
                              : content.get<std::string>();
}

// Requests that ask about a photo (each carries it, with the batch's earlier ones).
int imagesSent(const LoopbackHttpServer &server, qsizetype from = 0)
{
    int count = 0;
    for (qsizetype i = from; i < server.requests().size(); ++i) {
        const Json body = Json::parse(server.requests()[i].body.toStdString(), nullptr, false);
        count += lastText(body).starts_with("Image ") ? 1 : 0;
    }
    return count;
}

Response chatAnswer(const std::string &text)
{
    Json body;
    body["choices"] = Json::array({Json{{"message", {{"role", "assistant"}, {"content", text}}},
                                        {"finish_reason", "stop"}}});
    return Response::json(QByteArray::fromStdString(body.dump()));
}

// The model names the photo after its number and sees someone in the first;
// anything else is a summary.
std::string answerFor(const Request &request)
{
    const Json body = Json::parse(request.body.toStdString(), nullptr, false);
    const std::string text = lastText(body);
    if (text.starts_with("Image ")) {
        const std::string number = text.substr(6, text.find(' ', 6) - 6);
        Json answer{{"filename", "photo " + number}, {"confidence", "high"}};
        answer["people"] = number == "1" ? Json::array({"a man"}) : Json::array();
        return answer.dump();
    }
    return "a summary";
}

} // namespace

class AiRunLimitsTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_photos;
    QTemporaryDir m_cacheDir;
    LoopbackHttpServer *m_server = nullptr;

    QList<FileItem> makeImages(int count)
    {
        QList<FileItem> files;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i + 1);
            const QString path = m_photos.filePath(name);
            QImage image(24, 16, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 40 % 360, 200, 200));
            image.save(path, "jpeg");
            files << FileItem(path, name, 0, {}, {}, false);
        }
        return files;
    }

private Q_SLOTS:
    void init()
    {
        m_server = new LoopbackHttpServer(this);
        QVERIFY(m_server->listen());
        m_server->setHandler([](const Request &request) { return chatAnswer(answerFor(request)); });
        QDir(m_cacheDir.path()).removeRecursively();
    }
    void cleanup() { delete m_server; }

    // A second run over the same photos with the same inputs sends nothing at
    // all; a change to any input sends the images again; "Analyse again" does too.
    void secondRunComesFromTheCache_data()
    {
        QTest::addColumn<QString>("secondModel");
        QTest::addColumn<QString>("secondContext");
        QTest::addColumn<bool>("analyseAgain");
        QTest::addColumn<int>("secondImagesSent");
        QTest::newRow("same inputs") << "llava" << "a wedding" << false << 0;
        QTest::newRow("changed context") << "llava" << "a funeral" << false << 2;
        QTest::newRow("other model") << "qwen-vl" << "a wedding" << false << 2;
        QTest::newRow("analyse again") << "llava" << "a wedding" << true << 2;
    }

    void secondRunComesFromTheCache()
    {
        QFETCH(QString, secondModel);
        QFETCH(QString, secondContext);
        QFETCH(bool, analyseAgain);
        QFETCH(int, secondImagesSent);
        const QList<FileItem> images = makeImages(2);
        const auto cache = std::make_shared<AiResultCache>(m_cacheDir.path());
        AiRenameService service(std::make_shared<OpenAiCompatibleService>(
            QUrl(m_server->url().toString() + QStringLiteral("/v1"))));
        service.setResultCache(cache);

        const Run first = run(service, images, QStringLiteral("llava"), QStringLiteral("a wedding"));
        QVERIFY(!first.failure);
        QCOMPARE(imagesSent(*m_server), 2);
        QCOMPARE(first.of(AiRenameStatus::completed).size(), 2);
        QVERIFY(!first.of(AiRenameStatus::completed).first().fromCache);
        QVERIFY(first.of(AiRenameStatus::done).first().narrativeSummary);

        const qsizetype before = m_server->requests().size();
        service.setResultCache(cache, !analyseAgain);
        const Run second = run(service, images, secondModel, secondContext);
        QVERIFY(!second.failure);
        QCOMPARE(imagesSent(*m_server, before), secondImagesSent);
        const QList<AiRenameProgress> completed = second.of(AiRenameStatus::completed);
        QCOMPARE(completed.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(completed[i].fromCache, secondImagesSent == 0);
            QVERIFY(completed[i].suggestion);
            QCOMPARE(completed[i].suggestion->filename, QStringLiteral("photo %1").arg(i + 1));
            QCOMPARE(completed[i].suggestion->originalPath, images[i].path());
        }
        if (secondImagesSent == 0) { // nothing new to summarise: nothing sent, nothing spent
            QCOMPARE(m_server->requests().size(), before);
            QCOMPARE(second.of(AiRenameStatus::done).first().cost, 0.0);
        }
    }

    // Someone new in the people memory can change only the answers about
    // photos with people in them: the photos of nobody stay kept.
    void newPeopleResendOnlyThePhotosWithPeople()
    {
        const QList<FileItem> images = makeImages(3);
        const auto cache = std::make_shared<AiResultCache>(m_cacheDir.path());
        AiRenameService service(std::make_shared<OpenAiCompatibleService>(
            QUrl(m_server->url().toString() + QStringLiteral("/v1"))));
        service.setResultCache(cache);
        QVERIFY(!run(service, images, QStringLiteral("llava")).failure);
        QCOMPARE(imagesSent(*m_server), 3);

        PersonProfile jorvi;
        jorvi.name = QStringLiteral("Jorvi");
        jorvi.description = QStringLiteral("tall, grey beard");
        const qsizetype before = m_server->requests().size();
        const Run second = run(service, images, QStringLiteral("llava"), std::nullopt, {jorvi});
        QVERIFY(!second.failure);
        QCOMPARE(imagesSent(*m_server, before), 1);
        const QList<AiRenameProgress> completed = second.of(AiRenameStatus::completed);
        QCOMPARE(completed.size(), 3);
        QCOMPARE(completed[0].fromCache, false);
        QCOMPARE(completed[1].fromCache, true);
        QCOMPARE(completed[2].fromCache, true);

        // The same memory again: everything is kept.
        const qsizetype third = m_server->requests().size();
        QVERIFY(!run(service, images, QStringLiteral("llava"), std::nullopt, {jorvi}).failure);
        QCOMPARE(imagesSent(*m_server, third), 0);
    }

    // Rubbish in the cache folder costs the kept answers, never the run; the
    // next answers replace it.
    void unreadableCacheIsRebuilt_data()
    {
        QTest::addColumn<QByteArray>("rubbish");
        QTest::newRow("not JSON") << QByteArray("\x89PNG garbage");
        QTest::newRow("another format")
            << QByteArray(R"({"format":99,"key":"x","answer":"old"})");
        QTest::newRow("empty") << QByteArray();
    }

    void unreadableCacheIsRebuilt()
    {
        QFETCH(QByteArray, rubbish);
        const QList<FileItem> images = makeImages(1);
        const auto cache = std::make_shared<AiResultCache>(m_cacheDir.path());
        AiRenameService service(std::make_shared<OpenAiCompatibleService>(
            QUrl(m_server->url().toString() + QStringLiteral("/v1"))));
        service.setResultCache(cache);
        QVERIFY(!run(service, images, QStringLiteral("llava")).failure);
        const QStringList entries = QDir(m_cacheDir.path()).entryList(QDir::Files);
        QCOMPARE(entries.size(), 1);
        QFile file(m_cacheDir.filePath(entries.first()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(rubbish);
        file.close();

        const qsizetype before = m_server->requests().size();
        const Run again = run(service, images, QStringLiteral("llava"));
        QVERIFY(!again.failure);
        QCOMPARE(imagesSent(*m_server, before), 1);
        QCOMPARE(again.of(AiRenameStatus::completed).first().suggestion->filename,
                 QStringLiteral("photo 1"));

        const qsizetype rebuilt = m_server->requests().size();
        QVERIFY(!run(service, images, QStringLiteral("llava")).failure);
        QCOMPARE(m_server->requests().size(), rebuilt); // the entry was written afresh
    }

    // The cache keeps under its size, dropping the oldest answers first.
    void cacheStaysBounded()
    {
        AiResultCache cache(m_cacheDir.path(), 2000);
        const QString answer(400, u'x');
        for (int i = 0; i < 10; ++i) {
            const QByteArray key = AiResultCache::key({QString::number(i)});
            cache.store(key, answer);
            // Explicit times: the order must not hang on the clock's granularity.
            QFile entry(m_cacheDir.filePath(QString::fromLatin1(key) + ".json"));
            QVERIFY(entry.open(QIODevice::ReadWrite));
            QVERIFY(entry.setFileTime(QDateTime::fromSecsSinceEpoch(1700000000 + i),
                                      QFileDevice::FileModificationTime));
        }
        qint64 total = 0;
        for (const QFileInfo &entry : QDir(m_cacheDir.path()).entryInfoList(QDir::Files))
            total += entry.size();
        QVERIFY(total <= 2000);
        QVERIFY(cache.find(AiResultCache::key({QStringLiteral("9")})));
        QVERIFY(!cache.find(AiResultCache::key({QStringLiteral("0")})));
    }

    // A budget is held against what was spent plus the next request's own
    // estimate, not against the most a request could cost: a budget with room
    // for the photos leaves room for the run's narrative too, and one below a
    // single request's estimate sends nothing and says the budget as it was set.
    void budgetLeavesRoomForWhatItAllows_data()
    {
        QTest::addColumn<double>("budget");
        QTest::addColumn<int>("completed");
        QTest::addColumn<bool>("narrative");
        QTest::addColumn<QString>("notice"); // empty: none
        QTest::newRow("room for all") << 0.20 << 3 << true << "";
        QTest::newRow("half a cent") << 0.005 << 0 << false
                                     << "Budget of $0.005 reached after 0 images";
    }

    void budgetLeavesRoomForWhatItAllows()
    {
        QFETCH(double, budget);
        QFETCH(int, completed);
        QFETCH(bool, narrative);
        QFETCH(QString, notice);
        qputenv("TARVIK_API_BASE_URL", m_server->url().toString().toUtf8());
        m_server->route("GET", "/v1/models",
                        [](const Request &) { return Response::json("{}", 404); });
        // $0.006 an answer: 1,500 tokens in and 100 out at $3 and $15 a million.
        m_server->setHandler([](const Request &request) {
            Json body;
            body["content"] = Json::array({Json{{"type", "text"}, {"text", answerFor(request)}}});
            body["usage"] = Json{{"input_tokens", 1500}, {"output_tokens", 100}};
            body["stop_reason"] = "end_turn";
            return Response::json(QByteArray::fromStdString(body.dump()));
        });
        AiRenameService service(std::make_shared<AnthropicService>(QStringLiteral("sk-budget")));
        service.setBudget(budget);
        const Run done = run(service, makeImages(3), QStringLiteral("model-x"));
        QVERIFY(!done.failure);
        QCOMPARE(done.of(AiRenameStatus::completed).size(), completed);
        const AiRenameProgress last = done.of(AiRenameStatus::done).first();
        QCOMPARE(last.narrativeSummary.has_value(), narrative);
        QCOMPARE(last.stopNotice.value_or(QString()), notice);
        QVERIFY(last.cost <= budget);
        if (completed == 0)
            QCOMPARE(m_server->requests().size(), 0);
    }

    // Each answer reports 10,000 input and 2,000 output tokens: $0.06 at $3/$15
    // per million, far more than the estimate of a small photo. After the first
    // answer each request is judged as that much dearer than its estimate, so
    // the budget holds.
    void budgetStopsBeforeTheRequestThatCouldPassIt()
    {
        qputenv("TARVIK_API_BASE_URL", m_server->url().toString().toUtf8());
        m_server->route("GET", "/v1/models",
                        [](const Request &) { return Response::json("{}", 404); });
        m_server->setHandler([](const Request &request) {
            Json body;
            body["content"] = Json::array({Json{{"type", "text"}, {"text", answerFor(request)}}});
            body["usage"] = Json{{"input_tokens", 10000}, {"output_tokens", 2000}};
            body["stop_reason"] = "end_turn";
            return Response::json(QByteArray::fromStdString(body.dump()));
        });
        AiRenameService service(std::make_shared<AnthropicService>(QStringLiteral("sk-budget")));
        service.setBudget(0.30);
        const Run stopped = run(service, makeImages(5), QStringLiteral("model-x"));

        // The fourth photo's request, judged at about $0.06, fits beside the
        // $0.18 spent; the fifth, beside $0.24, would not.
        QVERIFY(!stopped.failure);
        QCOMPARE(m_server->requests().size(), 4);
        QCOMPARE(stopped.of(AiRenameStatus::completed).size(), 4);
        const AiRenameProgress done = stopped.of(AiRenameStatus::done).first();
        QCOMPARE(done.stopNotice, QStringLiteral("Budget of $0.30 reached after 4 images"));
        QVERIFY(qFuzzyCompare(done.cost, 0.24));
        QVERIFY(done.cost <= 0.30);
        QVERIFY(!done.narrativeSummary);

        // A service that bills far more than the estimate: after the first answer,
        // each request is judged by what that one cost, and the budget holds.
        m_server->setHandler([](const Request &request) {
            Json body;
            body["content"] = Json::array({Json{{"type", "text"}, {"text", answerFor(request)}}});
            body["usage"] = Json{{"input_tokens", 100000}, {"output_tokens", 1000}};
            body["stop_reason"] = "end_turn";
            return Response::json(QByteArray::fromStdString(body.dump()));
        });
        AiRenameService dear(std::make_shared<AnthropicService>(QStringLiteral("sk-budget")));
        dear.setBudget(0.50);
        const Run held = run(dear, makeImages(3), QStringLiteral("model-x"));
        QCOMPARE(held.of(AiRenameStatus::completed).size(), 1);
        const AiRenameProgress heldDone = held.of(AiRenameStatus::done).first();
        QCOMPARE(heldDone.stopNotice, QStringLiteral("Budget of $0.50 reached after 1 image"));
        QVERIFY(heldDone.cost <= 0.50);

        // A compatible server is free: the same budget never stops it.
        AiRenameService local(std::make_shared<OpenAiCompatibleService>(m_server->url()));
        local.setBudget(0.30);
        m_server->setHandler([](const Request &request) { return chatAnswer(answerFor(request)); });
        const Run free = run(local, makeImages(5), QStringLiteral("llava"));
        QCOMPARE(free.of(AiRenameStatus::completed).size(), 5);
        QVERIFY(!free.of(AiRenameStatus::done).first().stopNotice);
    }
};

} // namespace tarvik_tests::ai_run_limits_test

TARVIK_TEST_GUILESS_MAIN(tarvik_tests::ai_run_limits_test::AiRunLimitsTest)
#include "ai_run_limits_test.moc"
