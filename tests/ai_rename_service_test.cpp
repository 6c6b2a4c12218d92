/*
 * Puts AiRenameService through whole runs over small JPEG files, with a loopback HTTP server
 * answering in place of the AI service. init() publishes the server's address in the environment,
 * then builds the service and gives it a sleeper that only notes how long it should wait. Requests
 * reaching the handler are classified, kept in m_calls and answered by m_reply or defaultReply(),
 * while progress records gather in m_recorder. A typical test calls start(), steers the run from
 * progress handlers, waits for finished and then compares requests and records with exact lists.
 */
#include "models/anthropic_api_exception.h"
#include "services/ai_rename_service.h"
#include "services/anthropic_service.h"
#include "support/loopback_http_server.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using Response = LoopbackHttpServer::Response;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// One request as the engine sent it, classified by what it asks for.
struct Call
{
    // Stays empty for a request that matches none of the patterns in classify().
    QString kind; // image, identify, summary, narrative, people
    // Counts from 1 as in the prompt, while currentIndex in the progress records counts from 0:
    // image 21 is index 20.
    int imageNumber = 0; // "Image N of", for image requests
    Json body;

    // The prompt text is the last block of the last message. In an image request the picture comes
    // before it, so taking the first block would give the image.
    QString lastText() const
    {
        return QString::fromStdString(body["messages"].back()["content"].back()["text"].get<std::string>());
    }
    // Counts user and assistant messages alike: after n answered images in a batch there are 2n,
    // and the next question makes 2n + 1.
    int messageCount() const { return int(body["messages"].size()); }
    QString system() const { return QString::fromStdString(body["system"].get<std::string>()); }
};

// The narrative and people requests have system prompts of their own and are told apart by these.
// Image, summary and identification requests share the system prompt of their batch, so the last
// text has to decide.
Call classify(const LoopbackHttpServer::Request &request)
{
    Call call;
    call.body = Json::parse(request.body.toStdString());
    const QString system = call.system();
    const QString text = call.lastText();
    // Takes 21 from "Image 21 of 45. Original filename: ...". The anchor at the start keeps a
    // mention of an image further into a text from matching.
    static const QRegularExpression imageText(QStringLiteral("^Image (\\d+) of \\d+\\."));
    if (system == QLatin1String("You are a thoughtful writer creating a photo narrative summary.")) {
        call.kind = QStringLiteral("narrative");
    } else if (system.startsWith(QLatin1String("You are extracting structured people data"))) {
        call.kind = QStringLiteral("people");
    } else if (text.startsWith(QLatin1String("Summarize what you've learned"))) {
        call.kind = QStringLiteral("summary");
    } else if (text.startsWith(QLatin1String("The user has identified"))) {
        call.kind = QStringLiteral("identify");
    } else if (const auto match = imageText.match(text); match.hasMatch()) {
        call.kind = QStringLiteral("image");
        call.imageNumber = match.captured(1).toInt();
    }
    return call;
}

// The token counts matter: the cost expected in the batch test is worked out from the default of
// 100 in and 10 out for each answer.
Response answer(const QString &text, int inputTokens = 100, int outputTokens = 10)
{
    Json body;
    body["content"] = Json::array({Json{{"type", "text"}, {"text", text.toStdString()}}});
    body["usage"] = Json{{"input_tokens", inputTokens}, {"output_tokens", outputTokens}};
    body["stop_reason"] = "end_turn";
    return Response::json(QByteArray::fromStdString(body.dump()));
}

// The model's answer is JSON written as text, so this string goes inside the text block made by
// answer() and is parsed separately from the HTTP body.
QString suggestionJson(const QString &filename, const QStringList &people = {},
                       const QString &confidence = QStringLiteral("medium"))
{
    Json object{{"filename", filename.toStdString()}, {"people", Json::array()},
                {"confidence", confidence.toStdString()}};
    for (const QString &person : people)
        object["people"].push_back(person.toStdString());
    return QString::fromStdString(object.dump());
}

// The inner message is what a failed image is expected to show as its error, as the test with the
// wrong key checks.
Response apiError(int status, const QString &message)
{
    Json body{{"type", "error"}, {"error", {{"type", "x"}, {"message", message.toStdString()}}}};
    return Response::json(QByteArray::fromStdString(body.dump()), status);
}

// Keeps what the service signals, in order. An image without a question adds two records,
// processing and completed or error, which is what the fixed indices in the tests are counted
// from.
struct Recorder
{
    QList<AiRenameProgress> records;
    // Set by the failed signal. A failed run sets `finished` as well, so tests wait for the end
    // first and look here afterwards.
    std::optional<QString> failure;
    bool finished = false;

    QList<AiRenameStatus> statuses() const
    {
        QList<AiRenameStatus> list;
        for (const auto &record : records)
            list << record.status;
        return list;
    }
    int count(AiRenameStatus status) const { return statuses().count(status); }
    // Points into `records`, so the pointer holds only until the next record is added. Null when
    // no record has the status; callers check the count first or rely on the run having produced
    // one.
    const AiRenameProgress *last(AiRenameStatus status) const
    {
        for (auto it = records.crbegin(); it != records.crend(); ++it) {
            if (it->status == status)
                return &*it;
        }
        return nullptr;
    }
};

} // namespace

// The fixture is rebuilt for each test: init() makes server, service and recorder, cleanup()
// removes the service before the server it talks to.
class AiRenameServiceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    LoopbackHttpServer *m_server = nullptr;
    // One entry per request that reached the handler, in order of arrival, so an index is also a
    // position in the run: with batches of 20, m_calls[20] is the first summary request.
    QList<Call> m_calls;
    // What the scripted API answers; the default analyses every image.
    std::function<Response(const Call &)> m_reply;
    // A test may delete the service in the middle of a run, provided it sets this to null so that
    // cleanup() does not delete it again.
    AiRenameService *m_service = nullptr;
    Recorder m_recorder;
    // The waits asked of the replaced sleeper, which lets the retry tests compare durations
    // without spending them.
    QList<std::chrono::milliseconds> m_waits;

    // `broken` holds zero-based positions: {2, 3} makes the third and fourth files empty. The file
    // still exists and has an image name, so it enters the run and fails only when it is decoded.
    QList<FileItem> makeImages(int count, const QSet<int> &broken = {})
    {
        QList<FileItem> files;
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i + 1, 4, 10, QLatin1Char('0'));
            const QString path = m_dir.filePath(name);
            if (broken.contains(i)) {
                QFile file(path);
                file.open(QIODevice::WriteOnly); // zero bytes
            } else {
                QImage image(24, 16, QImage::Format_RGB32);
                // The hue moves on by 7 degrees per image, so all 45 pictures of the largest run
                // differ in colour (0 to 308).
                image.fill(QColor::fromHsv(i * 7 % 360, 200, 200));
                image.save(path, "jpeg");
            }
            files << FileItem(path, name, 0, {}, {}, false);
        }
        return files;
    }

    // Fills in the arguments that no test varies. The last one, "family photos", is the user's
    // context and is looked for in the system prompt later. Progress handlers and m_reply are set
    // before this call so that they cover the first record and the first request.
    void start(const QList<FileItem> &files, int batchSize, bool interactive = false,
               const QList<PersonProfile> &profiles = {})
    {
        m_service->processImages(batchSize, interactive, files, true, profiles, 512,
                                 QStringLiteral("model-x"), QStringLiteral("family photos"));
    }

    // Calls `action` when the run reports `status` for image `index`.
    void onRecord(AiRenameStatus status, int index, std::function<void()> action)
    {
        // The action runs inside the progress signal, before the service carries on, so a pause or
        // cancel lands at an exact point of the run. The recorder was connected earlier, in
        // init(), and has the record by then. `index` counts from 0.
        connect(m_service, &AiRenameService::progress, this,
                [status, index, action](const AiRenameProgress &record) {
                    if (record.status == status && record.currentIndex == index)
                        action();
                });
    }

    // One sendWithRetry call; the status of the AnthropicApiException, or 0.
    static int sendOnce(AiRenameService &service)
    {
        int status = 0;
        // The exception has to be caught inside the coroutine, where the awaited task throws it
        // again; the status travels out through the captured local.
        auto task = [&]() -> QCoro::Task<> {
            try {
                // A local of the coroutine, so the messages stay alive for as long as the send is
                // suspended.
                const QList<AnthropicMessage> messages{
                    AnthropicMessage::user({AnthropicContent::textBlock(QStringLiteral("hi"))})};
                QCoro::Task<AnthropicResponse> sending =
                    service.sendWithRetry(messages, QStringLiteral("model-x"), QStringLiteral("sys"));
                co_await sending;
            } catch (const AnthropicApiException &e) {
                status = e.statusCode();
            }
        };
        // Runs the event loop until the task has ended, so the lambda and the locals it refers to
        // outlive the coroutine.
        QCoro::waitFor(task());
        return status;
    }

    // Waits for the finished signal and not for a done record, because runs that are cancelled,
    // aborted or empty end without one. Gives false after 20 seconds.
    bool waitForEnd() { return QTest::qWaitFor([&] { return m_recorder.finished; }, 20000); }

    QStringList kinds() const
    {
        QStringList list;
        for (const Call &call : m_calls)
            list << call.kind;
        return list;
    }

private Q_SLOTS:
    void init()
    {
        m_server = new LoopbackHttpServer(this);
        // Listening comes first, since the URL published on the next line has to name the port in
        // use, and the service is built only after that.
        QVERIFY(m_server->listen());
        qputenv("TARVIK_API_BASE_URL", m_server->url().toString().toUtf8());
        m_calls.clear();
        m_waits.clear();
        m_recorder = Recorder();
        // Besides bringing back the default replies, this drops the last test's lambda, whose
        // captured references ended with that test function.
        m_reply = nullptr;
        m_server->setHandler([this](const LoopbackHttpServer::Request &request) {
            // Stored before the reply is made, so a reply function finds its own request already
            // counted in m_calls.
            m_calls << classify(request);
            if (m_reply)
                return m_reply(m_calls.last());
            return defaultReply(m_calls.last());
        });
        m_service = new AiRenameService(std::make_shared<AnthropicService>(QStringLiteral("sk-key")), this);
        // Returns at once and ignores the stop token. The test that cancels a retry wait therefore
        // builds a service of its own.
        m_service->setSleeper([this](std::chrono::milliseconds wait, std::stop_token) -> QCoro::Task<> {
            m_waits << wait;
            co_return;
        });
        connect(m_service, &AiRenameService::progress, this,
                [this](const AiRenameProgress &record) { m_recorder.records << record; });
        connect(m_service, &AiRenameService::failed, this,
                [this](const QString &error) { m_recorder.failure = error; });
        connect(m_service, &AiRenameService::finished, this, [this] { m_recorder.finished = true; });
    }

    void cleanup()
    {
        // Deleting the service first ends a run that is still going while the server and the
        // recorder are there.
        delete m_service;
        m_service = nullptr;
        delete m_server;
    }

    Response defaultReply(const Call &call)
    {
        // Counts over the whole program and is not reset per test, so the number in "summary N"
        // depends on which tests ran before. Checks therefore look for "summary" without a number.
        static int summaries = 0;
        if (call.kind == QLatin1String("image"))
            return answer(suggestionJson(QStringLiteral("picture %1").arg(call.imageNumber)));
        if (call.kind == QLatin1String("summary"))
            return answer(QStringLiteral("summary %1").arg(++summaries));
        // Its own token counts make the narrative stand out in the expected total cost.
        if (call.kind == QLatin1String("narrative"))
            return answer(QStringLiteral("the story"), 1000, 500);
        // The list arrives inside a code fence and has to be unwrapped before it is parsed.
        if (call.kind == QLatin1String("people"))
            return answer(QStringLiteral("```json\n[{\"name\":\"Jorvi\",\"description\":\"tall\"}]\n```"));
        // Reached by identification requests and by any that were not recognised.
        return answer(suggestionJson(QStringLiteral("revised")));
    }

    // 45 images in batches of 20 make 20, 20 and 5. The test fixes the order of records and
    // requests, the growth of the conversation, what passes from batch to batch, and the cost.
    void fortyFiveImagesInBatchesOfTwenty()
    {
        start(makeImages(45), 20);
        QVERIFY(waitForEnd());
        QVERIFY(!m_recorder.failure);

        QList<AiRenameStatus> expected;
        for (int i = 0; i < 45; ++i) {
            expected << AiRenameStatus::processing << AiRenameStatus::completed;
            // A summarizing record follows images 20 and 40. The last batch has none, although its
            // summary is requested too.
            if (i == 19 || i == 39)
                expected << AiRenameStatus::summarizing;
        }
        expected << AiRenameStatus::done;
        QCOMPARE(m_recorder.statuses(), expected);
        // Twenty images with two records each fill 0 to 39, so 40 is the first summarizing record.
        // Another forty follow in 41 to 80, which puts the second at 81. Both carry the index of
        // the last image of their batch.
        QCOMPARE(m_recorder.records[40].currentIndex, 19);
        QCOMPARE(m_recorder.records[81].currentIndex, 39);
        QVERIFY(m_recorder.records[81].fileName.isEmpty());

        QStringList expectedKinds;
        // The requests are 20 + 1, 20 + 1 and 5 + 1, which is 48, so the narrative is m_calls[48]
        // and the people request comes last at 49.
        for (int batch = 0; batch < 3; ++batch)
            expectedKinds << QStringList(batch < 2 ? 20 : 5, QStringLiteral("image")) << "summary";
        expectedKinds << "narrative" << "people";
        QCOMPARE(kinds(), expectedKinds);

        // The conversation grows within a batch and starts afresh with the next.
        QCOMPARE(m_calls[0].messageCount(), 1);
        // The twentieth image is sent with 20 questions and the 19 answers so far; the summary
        // request adds the last answer and its own question, making 41.
        QCOMPARE(m_calls[19].messageCount(), 39);
        QCOMPARE(m_calls[20].messageCount(), 41); // the summary request
        QCOMPARE(m_calls[21].messageCount(), 1);
        QCOMPARE(m_calls[21].imageNumber, 21);
        QCOMPARE(m_calls[21].lastText(),
                 QStringLiteral("Image 21 of 45. Original filename: \"IMG_0021.jpg\". Analyze this image "
                                "and respond with JSON only."));
        // The picture has to be the first block and the prompt text the second.
        const Json &imageBlock = m_calls[0].body["messages"][0]["content"][0];
        QCOMPARE(imageBlock["type"].get<std::string>(), "image");
        QCOMPARE(imageBlock["source"]["media_type"].get<std::string>(), "image/jpeg");
        QVERIFY(!imageBlock.contains("text"));
        QCOMPARE(m_calls[1].body["messages"][1]["role"].get<std::string>(), "assistant");
        // The limit differs by kind of request: 1024 for an image, 2048 for a summary and 4096 for
        // the narrative.
        QCOMPARE(m_calls[0].body["max_tokens"].get<int>(), 1024);
        QCOMPARE(m_calls[20].body["max_tokens"].get<int>(), 2048);

        // The first batch's summary becomes the second batch's context; the last
        // summary only feeds the narrative.
        const QString firstSummary = QString::fromStdString(
            Json::parse(m_calls[20].body.dump())["messages"].back()["content"][0]["text"].get<std::string>());
        QVERIFY(firstSummary.startsWith(QLatin1String("Summarize")));
        QVERIFY(!m_calls[0].system().contains(QLatin1String("## Context from previous images:")));
        QVERIFY(m_calls[0].system().contains(QLatin1String("\n\n## User-provided context:\nfamily photos")));
        QVERIFY(m_calls[21].system().contains(QLatin1String("## Context from previous images:\nsummary")));
        // The summary is asked within the batch's conversation, so its system prompt is unchanged;
        // only the next batch gets the new context.
        QCOMPARE(m_calls[20].system(), m_calls[0].system());
        const QString narrativeRequest = m_calls[48].lastText();
        // Three summaries are joined by two separators.
        QCOMPARE(narrativeRequest.count(QLatin1String("\n\n---\n\n")), 2);
        QCOMPARE(m_calls[48].body["max_tokens"].get<int>(), 4096);
        // The narrative starts a conversation of its own and sees the images only through the
        // summaries.
        QCOMPARE(m_calls[48].messageCount(), 1);

        const AiRenameProgress &done = m_recorder.records.last();
        QCOMPARE(done.currentIndex, 44);
        QCOMPARE(done.narrativeSummary.value_or(QString()), QStringLiteral("the story"));
        QVERIFY(done.discoveredPeople);
        QCOMPARE(done.discoveredPeople->size(), 1);
        QCOMPARE(done.discoveredPeople->first().name, QStringLiteral("Jorvi"));
        // 49 answers of 100/10 tokens and the narrative of 1000/500.
        QVERIFY(qFuzzyCompare(done.cost, AnthropicService::estimateCost(49 * 100 + 1000, 49 * 10 + 500)));
        QCOMPARE(m_recorder.records[1].suggestion->filename, QStringLiteral("picture 1"));
    }

    // With fewer images than a batch holds, the only batch is also the last one: no summarizing
    // record, but one summary request, which the narrative needs.
    void oneBatchRun()
    {
        start(makeImages(5), 40);
        QVERIFY(waitForEnd());
        QCOMPARE(m_recorder.count(AiRenameStatus::summarizing), 0);
        QCOMPARE(kinds(), (QStringList{"image", "image", "image", "image", "image", "summary", "narrative",
                                       "people"}));
        QCOMPARE(m_recorder.records.last().status, AiRenameStatus::done);
        QCOMPARE(m_recorder.records.last().currentIndex, 4);
    }

    // Files that are not images are left out of the run. With nothing left there is no request and
    // no record, not even done, just the finished signal.
    void noImagesEndsAtOnce()
    {
        start({FileItem(m_dir.filePath("a.txt"), "a.txt", 0, {}, {}, false),
               FileItem(m_dir.filePath("b.pdf"), "b.pdf", 0, {}, {}, false)},
              20);
        QVERIFY(waitForEnd());
        QVERIFY(m_recorder.records.isEmpty());
        QVERIFY(m_calls.isEmpty());
    }

    // Four images in batches of two. A broken image sends no image request, so the lists show
    // which requests remain. An empty last batch skips its summary, an empty earlier one does not.
    void undecodableImages_data()
    {
        QTest::addColumn<QList<int>>("broken");
        QTest::addColumn<QStringList>("expectedKinds");
        QTest::newRow("last batch all broken: no summary for it")
            << QList<int>{2, 3} << QStringList{"image", "image", "summary", "narrative", "people"};
        QTest::newRow("earlier batch all broken: summary alone")
            << QList<int>{0, 1} << QStringList{"summary", "image", "image", "summary", "narrative", "people"};
        // The first batch's summary, asked with nothing to summarise, still feeds the end.
        QTest::newRow("every image broken")
            << QList<int>{0, 1, 2, 3} << QStringList{"summary", "narrative", "people"};
    }

    void undecodableImages()
    {
        QFETCH(QList<int>, broken);
        start(makeImages(4, QSet<int>(broken.cbegin(), broken.cend())), 2);
        QVERIFY(waitForEnd());
        QTEST(kinds(), "expectedKinds");
        QCOMPARE(m_recorder.count(AiRenameStatus::error), broken.size());
        QCOMPARE(m_recorder.last(AiRenameStatus::error)->error.value_or(QString()),
                 QStringLiteral("Could not decode image"));
        // Nothing precedes the summary question, as the broken images left no messages in the
        // conversation.
        if (kinds().first() == QLatin1String("summary"))
            QCOMPARE(m_calls.first().messageCount(), 1);
        QCOMPARE(m_recorder.records.last().status, AiRenameStatus::done);
    }

    // The user is asked only in an interactive run with someone in the picture, and then if the
    // confidence is below high or an entry does not look like a name. Each row changes one of
    // these points: "Jorvi" with medium confidence is asked about, "Jorvi" and "Lissel" with high
    // confidence are not.
    void whenToAsk_data()
    {
        QTest::addColumn<bool>("interactive");
        QTest::addColumn<QString>("confidence");
        QTest::addColumn<QStringList>("people");
        QTest::addColumn<bool>("asked");
        QTest::newRow("high, one generic entry") << true << "high" << QStringList{"Jorvi", "woman in a red coat"}
                                                 << true;
        QTest::newRow("high, all names") << true << "high" << QStringList{"Jorvi", "Lissel"} << false;
        QTest::newRow("medium, all names") << true << "medium" << QStringList{"Jorvi"} << true;
        QTest::newRow("nobody in the picture") << true << "low" << QStringList() << false;
        QTest::newRow("not interactive") << false << "low" << QStringList{"man"} << false;
    }

    void whenToAsk()
    {
        QFETCH(bool, interactive);
        QFETCH(QString, confidence);
        QFETCH(QStringList, people);
        QFETCH(bool, asked);
        m_reply = [&](const Call &call) {
            return call.kind == QLatin1String("image") ? answer(suggestionJson("a", people, confidence))
                                                       : defaultReply(call);
        };
        // Answers from within the signal itself, so the service must already be able to take an
        // answer when it announces the question.
        connect(m_service, &AiRenameService::progress, this, [this](const AiRenameProgress &record) {
            if (record.status == AiRenameStatus::awaitingUserInput)
                m_service->skipUserInput();
        });
        start(makeImages(1), 10, interactive);
        QVERIFY(waitForEnd());
        QCOMPARE(m_recorder.count(AiRenameStatus::awaitingUserInput), asked ? 1 : 0);
        if (asked) {
            const AiRenameProgress *question = m_recorder.last(AiRenameStatus::awaitingUserInput);
            // The guess offered to the user is the people list as one text, such as "Jorvi, woman
            // in a red coat".
            QCOMPARE(question->peopleGuess.value_or(QString()), people.join(", "));
            QCOMPARE(question->imagePath.value_or(QString()), m_dir.filePath("IMG_0001.jpg"));
            // The question takes the place right after processing; the completed record waits for
            // the answer.
            QCOMPARE(m_recorder.records[1].status, AiRenameStatus::awaitingUserInput);
        }
        // Skipping keeps the first suggestion and sends no second analysis.
        QVERIFY(!kinds().contains("identify"));
    }

    void identificationAnswerTeachesNames()
    {
        // Image 1 is asked about; the answer names Jorvi and Lissel. Image 2's entry
        // "woman and wife" is asked about only if "and" or "wife" had been learnt.
        m_reply = [&](const Call &call) {
            if (call.kind == QLatin1String("image") && call.imageNumber == 1)
                return answer(suggestionJson("first", {"man in a hat"}, "low"));
            if (call.kind == QLatin1String("identify"))
                return answer(suggestionJson("Jorvi and Lissel", {"Jorvi", "Lissel"}, "high"));
            if (call.kind == QLatin1String("image") && call.imageNumber == 2)
                return answer(suggestionJson("second", {"woman and wife"}, "high"));
            // "man beside lissel" opens with a generic word but contains a name learnt from the
            // answer, so image 3 raises no question. That leaves two, for images 1 and 2.
            if (call.kind == QLatin1String("image") && call.imageNumber == 3)
                return answer(suggestionJson("third", {"jorvi", "man beside lissel"}, "high"));
            return defaultReply(call);
        };
        int questions = 0;
        connect(m_service, &AiRenameService::progress, this, [&](const AiRenameProgress &record) {
            if (record.status != AiRenameStatus::awaitingUserInput)
                return;
            if (++questions == 1)
                m_service->provideUserInput(QStringLiteral("Jorvi and his wife Lissel"));
            else
                m_service->skipUserInput();
        });
        start(makeImages(3), 10, true);
        QVERIFY(waitForEnd());
        QCOMPARE(questions, 2);
        QCOMPARE(kinds(), (QStringList{"image", "identify", "image", "image", "summary", "narrative", "people"}));
        QCOMPARE(m_calls[1].lastText(),
                 QStringLiteral("The user has identified the people in this image: Jorvi and his wife Lissel. "
                                "Use these names going forward when you see these people."));
        // The image, its first analysis and the user's answer make three messages. The second
        // analysis and image 2 bring the next request to five, so later images are seen with the
        // names in view.
        QCOMPARE(m_calls[1].messageCount(), 3);
        QCOMPARE(m_calls[2].messageCount(), 5);
        QList<QString> names;
        for (const AiRenameProgress &record : m_recorder.records) {
            if (record.status == AiRenameStatus::completed)
                names << record.suggestion->filename;
        }
        // For image 1 the second analysis replaces the suggestion named "first".
        QCOMPARE(names, (QList<QString>{"Jorvi and Lissel", "second", "third"}));
    }

    // The second reply opens with prose and has a number for the name, so it gives no suggestion.
    // The one from before the question must survive that.
    void unparsableReanalysisKeepsFirstSuggestion()
    {
        m_reply = [&](const Call &call) {
            if (call.kind == QLatin1String("image"))
                return answer(suggestionJson("first", {"girl"}, "low"));
            if (call.kind == QLatin1String("identify"))
                return answer(QStringLiteral("Sure! Here it is: {\"filename\": 3}"));
            return defaultReply(call);
        };
        connect(m_service, &AiRenameService::progress, this, [&](const AiRenameProgress &record) {
            if (record.status == AiRenameStatus::awaitingUserInput)
                m_service->provideUserInput(QStringLiteral("Ada"));
        });
        start(makeImages(1), 10, true);
        QVERIFY(waitForEnd());
        QCOMPARE(m_recorder.last(AiRenameStatus::completed)->suggestion->filename, QStringLiteral("first"));
    }

    // A reply that cannot be read as a suggestion costs only that suggestion, not the image or the
    // run. Prose before the fence or one field of the wrong type spoils the whole reply, while a
    // valid name of a million characters is accepted.
    void badRepliesCompleteWithoutSuggestion_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("suggested");
        QTest::newRow("text before the fence") << "Here:\n```json\n{\"filename\":\"a\"}\n```" << false;
        QTest::newRow("number for a text") << "{\"filename\":\"a\",\"location\":5}" << false;
        QTest::newRow("people as text") << "{\"filename\":\"a\",\"people\":\"Jorvi\"}" << false;
        QTest::newRow("huge name") << "{\"filename\":\"" + QString(1'000'000, QLatin1Char('n')) + "\"}" << true;
    }

    void badRepliesCompleteWithoutSuggestion()
    {
        QFETCH(QString, reply);
        QFETCH(bool, suggested);
        m_reply = [&](const Call &call) {
            return call.kind == QLatin1String("image") ? answer(reply) : defaultReply(call);
        };
        // Interactive on purpose: without a suggestion, or with one that lists nobody, there is no
        // one to ask about, so completed must follow processing directly.
        start(makeImages(1), 10, true);
        QVERIFY(waitForEnd());
        QCOMPARE(m_recorder.statuses().mid(0, 2),
                 (QList<AiRenameStatus>{AiRenameStatus::processing, AiRenameStatus::completed}));
        QCOMPARE(m_recorder.records[1].suggestion.has_value(), suggested);
        QCOMPARE(m_recorder.records.last().status, AiRenameStatus::done);
    }

    // Pausing while image 3 is being processed lets its request finish; the pause takes hold
    // before image 4.
    void pauseLetsCurrentImageFinish()
    {
        onRecord(AiRenameStatus::processing, 2, [this] { m_service->pause(); });
        start(makeImages(6), 10);
        QTRY_VERIFY(m_recorder.count(AiRenameStatus::completed) == 3);
        QTest::qWait(200); // long enough for image 4 to start, were the pause ignored
        // Three processing records, and not only three requests: image 4 has not even been
        // announced.
        QCOMPARE(m_recorder.count(AiRenameStatus::processing), 3);
        QCOMPARE(m_calls.size(), 3);
        m_service->resume();
        QVERIFY(waitForEnd());
        QCOMPARE(m_recorder.count(AiRenameStatus::completed), 6);
        QCOMPARE(m_recorder.records.last().status, AiRenameStatus::done);
    }

    // Index 2 is the third image. Its answer is still taken and reported, then the run ends
    // without a done record and without asking for a summary or narrative.
    void cancelEndsAfterCurrentImage()
    {
        onRecord(AiRenameStatus::processing, 2, [this] { m_service->cancel(); });
        start(makeImages(10), 10);
        QVERIFY(waitForEnd());
        QCOMPARE(m_recorder.records.last().status, AiRenameStatus::completed);
        QCOMPARE(m_recorder.records.last().currentIndex, 2);
        QCOMPARE(m_recorder.count(AiRenameStatus::done), 0);
        QCOMPARE(kinds(), (QStringList{"image", "image", "image"}));
    }

    // The cancel comes when the last image has just completed, so there is no further image to
    // hold back. The run still reports done, but the last summary, the narrative and the people
    // request are left out.
    void cancelInLastBatchStillEndsWithDone()
    {
        onRecord(AiRenameStatus::completed, 2, [this] { m_service->cancel(); });
        start(makeImages(3), 2);
        QVERIFY(waitForEnd());
        QCOMPARE(kinds(), (QStringList{"image", "image", "summary", "image"}));
        QCOMPARE(m_recorder.records.last().status, AiRenameStatus::done);
        QVERIFY(!m_recorder.records.last().narrativeSummary);
        // The list is present but empty, while the narrative is absent altogether.
        QVERIFY(m_recorder.records.last().discoveredPeople->isEmpty());
    }

    // A lost connection ends the whole run through the failed signal, unlike an error answer from
    // the API, which costs one image. Image 2 stays at processing, as nothing completes or fails
    // it.
    void connectionFailureAbortsTheRun()
    {
        m_reply = [&](const Call &call) {
            if (call.kind == QLatin1String("image") && call.imageNumber == 2) {
                Response dropped;
                dropped.dropConnection = true;
                return dropped;
            }
            return defaultReply(call);
        };
        start(makeImages(4), 10);
        QVERIFY(waitForEnd());
        QVERIFY(m_recorder.failure);
        // The text is meant for the user and must not contain the API key.
        QVERIFY(!m_recorder.failure->contains(QLatin1String("sk-key")));
        QCOMPARE(m_recorder.count(AiRenameStatus::done), 0);
        QCOMPARE(m_recorder.records.last().status, AiRenameStatus::processing);
        for (const Call &call : m_calls) // the HTTP client may resend a dropped request once
            QVERIFY(call.kind == QLatin1String("image") && call.imageNumber <= 2);
    }

    // An error answer is charged to its image and the run goes on, here through three images in
    // two batches, with the summary failing as well. It ends with done but has no narrative and
    // has cost nothing.
    void wrongKeyFailsEachImageAndStillEnds()
    {
        m_reply = [](const Call &) { return apiError(401, QStringLiteral("invalid x-api-key")); };
        start(makeImages(3), 2);
        QVERIFY(waitForEnd());
        QVERIFY(!m_recorder.failure);
        QCOMPARE(m_recorder.count(AiRenameStatus::error), 3);
        QCOMPARE(m_recorder.last(AiRenameStatus::error)->error.value_or(QString()),
                 QStringLiteral("invalid x-api-key"));
        const AiRenameProgress &done = m_recorder.records.last();
        QCOMPARE(done.status, AiRenameStatus::done);
        QVERIFY(!done.narrativeSummary);
        QCOMPARE(done.cost, 0.0);
        // A failed request leaves its question in the conversation.
        QCOMPARE(m_calls[1].messageCount(), 2);
    }

    // Each row lists the server's answers in order, the waits expected between them and the final
    // status. Without a retry-after header the waits are 5 and then 10 seconds. A third 429 is
    // final, and a 500 is not tried again.
    void retries_data()
    {
        QTest::addColumn<QList<Response>>("script");
        QTest::addColumn<QList<int>>("waits"); // seconds
        QTest::addColumn<int>("failedWith");   // 0: answered
        Response limited = apiError(429, QStringLiteral("rate limited"));
        Response limited30 = limited;
        limited30.headers.append(LoopbackHttpServer::Header("retry-after", "30"));
        Response limitedForever = limited;
        // Too large for a 64-bit integer, so the header cannot simply be converted and used. The
        // wait expected is maxRetryWait.
        limitedForever.headers.append(LoopbackHttpServer::Header("retry-after", "99999999999999999999"));
        const Response ok = answer(QStringLiteral("fine"));
        QTest::newRow("server's wait") << QList<Response>{limited30, ok} << QList<int>{30} << 0;
        QTest::newRow("5 then 10 seconds") << QList<Response>{limited, limited, ok} << QList<int>{5, 10} << 0;
        QTest::newRow("third 429 fails") << QList<Response>{limited, limited, limited} << QList<int>{5, 10}
                                         << 429;
        QTest::newRow("500 not retried") << QList<Response>{apiError(500, QStringLiteral("boom"))}
                                         << QList<int>{} << 500;
        QTest::newRow("very long wait capped") << QList<Response>{limitedForever, ok}
                                               << QList<int>{int(AiRenameService::maxRetryWait.count())} << 0;
    }

    void retries()
    {
        QFETCH(QList<Response>, script);
        QFETCH(QList<int>, waits);
        QFETCH(int, failedWith);
        for (const Response &response : script)
            m_server->enqueue(response);
        const int status = sendOnce(*m_service);
        QCOMPARE(status, failedWith);
        QList<int> seconds;
        for (auto wait : m_waits)
            seconds << int(std::chrono::duration_cast<std::chrono::seconds>(wait).count());
        QCOMPARE(seconds, waits);
        // As many requests as scripted answers: no retry is missing and none is sent after the
        // final outcome.
        QCOMPARE(m_server->requests().size(), script.size());
    }

    void cancelEndsRetryWaitAtOnce()
    {
        // The real sleeper: the server asks for 30 seconds, the user cancels.
        AiRenameService service(std::make_shared<AnthropicService>(QStringLiteral("sk-key")));
        Response limited = apiError(429, QStringLiteral("rate limited"));
        limited.headers.append(LoopbackHttpServer::Header("retry-after", "30"));
        m_server->enqueue(limited);
        // The cancel is timed from the arrival of the request, with 50 ms for the answer to get
        // back and the wait to begin.
        connect(m_server, &LoopbackHttpServer::requestReceived, &service, [&service] {
            QTimer::singleShot(50, &service, [&service] { service.cancel(); });
        });
        QElapsedTimer clock;
        clock.start();
        // The caller gets the 429 that caused the wait, not a separate error for the cancel.
        QCOMPARE(sendOnce(service), 429);
        // Any value below the 30 seconds asked for shows that the wait was cut short; 20 leaves
        // room for a slow machine.
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(m_server->requests().size(), 1);
    }

    // After stopListening() the run stays where it is: a late answer starts no request, and not
    // even finished is signalled.
    void abandonedWhileAskingSendsNothingMore()
    {
        connect(m_service, &AiRenameService::progress, this, [this](const AiRenameProgress &record) {
            if (record.status == AiRenameStatus::awaitingUserInput)
                m_service->stopListening();
        });
        m_reply = [&](const Call &call) {
            return call.kind == QLatin1String("image") ? answer(suggestionJson("a", {"boy"}, "low"))
                                                       : defaultReply(call);
        };
        start(makeImages(3), 10, true);
        QTRY_COMPARE(m_recorder.count(AiRenameStatus::awaitingUserInput), 1);
        m_service->provideUserInput(QStringLiteral("Ada")); // too late: nobody listens
        QTest::qWait(200);
        QCOMPARE(m_calls.size(), 1);
        // The two records are processing and awaitingUserInput.
        QCOMPARE(m_recorder.records.size(), 2);
        QVERIFY(!m_recorder.finished);
    }

    void destroyedWhilePausedOrWaitingForAnswer_data()
    {
        QTest::addColumn<bool>("neverAnswer");
        QTest::newRow("paused") << false;
        QTest::newRow("request under way") << true;
    }

    // Deletes the service while its run is suspended, once in a pause and once with a request
    // open. Nothing may arrive from the run afterwards.
    void destroyedWhilePausedOrWaitingForAnswer()
    {
        QFETCH(bool, neverAnswer);
        if (neverAnswer) {
            m_reply = [](const Call &) {
                Response silent;
                silent.neverAnswer = true;
                return silent;
            };
        }
        // Index 1 is the second image. In the silent case the first request is never answered, so
        // this pause is not reached and one request is expected instead of two.
        onRecord(AiRenameStatus::processing, 1, [this] { m_service->pause(); });
        start(makeImages(3), 10);
        QTRY_COMPARE(m_calls.size(), neverAnswer ? 1 : 2);
        if (!neverAnswer)
            QTRY_COMPARE(m_recorder.count(AiRenameStatus::completed), 2);
        const int records = m_recorder.records.size();
        delete m_service;
        m_service = nullptr;
        // Gives a continuation left over from the deleted service time to show itself.
        QTest::qWait(200);
        QCOMPARE(m_recorder.records.size(), records);
        QCOMPARE(m_calls.size(), neverAnswer ? 1 : 2);
        QVERIFY(!m_recorder.finished);
    }

    void estimatesCostBeforeARun()
    {
        QVERIFY(qFuzzyCompare(AiRenameService::estimateCost(10, 1024), 0.08952));
        // With nothing to analyse the estimate is zero; no fixed amount is added.
        QCOMPARE(AiRenameService::estimateCost(0, 1024), 0.0);
    }

    // An entry counts as a name if it contains a known name anywhere or does not begin with a
    // generic word. The comparison is plain: "al" is found inside "tall", and "bearded stranger"
    // passes because its first word is not on the generic list.
    void looksLikeName_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("known");
        QTest::addColumn<bool>("name");
        QTest::newRow("plain name") << "Jorvi" << QStringList() << true;
        QTest::newRow("generic first word") << "  Woman in a red coat" << QStringList() << false;
        // The comma must not hide the generic word in front of it.
        QTest::newRow("comma after generic word") << "man, tall" << QStringList() << false;
        QTest::newRow("known name inside a word") << "tall man" << QStringList{"al"} << true;
        // Known names are given in lower case and still match "Jorvi" in the entry.
        QTest::newRow("known name elsewhere") << "boy next to Jorvi" << QStringList{"jorvi"} << true;
        QTest::newRow("hyphenated generic") << "middle-aged man" << QStringList() << false;
        QTest::newRow("description without generic word") << "bearded stranger" << QStringList() << true;
    }

    void looksLikeName()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, known);
        QTEST(AiRenameService::looksLikeName(entry, QSet<QString>(known.cbegin(), known.cend())), "name");
    }
};

// No window is needed: a core application supplies the event loop for the network and the waits,
// and QImage works without a GUI application.
QTEST_GUILESS_MAIN(AiRenameServiceTest)
#include "ai_rename_service_test.moc"
