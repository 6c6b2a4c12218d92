#pragma once

// Shared by the AI dialog tests: settings in memory, the key in the test session's
// gnome-keyring, a loopback Messages API that answers by what each request asks,
// and helpers that find and work controls by their accessible names.

#include "services/ai/api_key_service.h"
#include "services/platform/preferences_service.h"
#include "support/fixture_files.h"
#include "support/loopback_http_server.h"
#include "support/memory_preference_store.h"
#include "support/models_api.h"
#include "support/secret_tool.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

using namespace tarvik;

namespace AiDialogsFixture {

template<typename Widget>
Widget *named(const QWidget *root, const QString &name)
{
    for (Widget *widget : root->findChildren<Widget *>())
        if (widget->accessibleName() == name && widget->isVisibleTo(const_cast<QWidget *>(root)))
            return widget;
    return nullptr;
}

inline bool hasLabel(const QWidget *root, const QString &text)
{
    return named<QLabel>(root, text) != nullptr;
}

// As the user picks with the keyboard, so only `activated` reaches the dialog.
inline void choose(QComboBox *combo, const QString &text)
{
    const int target = combo->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), target);
}

inline void click(QAbstractButton *button)
{
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Settings on a store in memory that records every write.
struct Settings
{
    explicit Settings(const QVariantMap &entries = {})
        : store(std::make_shared<MemoryPreferenceStore>(entries)),
          preferences(std::make_unique<PreferencesService>())
    {
        QCoro::waitFor(preferences->init(store));
        keys = std::make_unique<ApiKeyService>(*preferences);
        writesBefore = store->log().size();
    }
    QStringList writes() const { return store->log().mid(writesBefore); }

    std::shared_ptr<MemoryPreferenceStore> store;
    std::unique_ptr<PreferencesService> preferences;
    std::unique_ptr<ApiKeyService> keys;
    qsizetype writesBefore = 0;
};

using Json = nlohmann::ordered_json;
using Response = LoopbackHttpServer::Response;

inline Response answer(const QString &text, int inputTokens = 1000, int outputTokens = 100)
{
    Json body;
    body["content"] = Json::array({Json{{"type", "text"}, {"text", text.toStdString()}}});
    body["usage"] = Json{{"input_tokens", inputTokens}, {"output_tokens", outputTokens}};
    body["stop_reason"] = "end_turn";
    return Response::json(QByteArray::fromStdString(body.dump()));
}

// What a request of the engine asks for: "image" (with its number), "identify",
// "summary", "narrative" or "people".
inline QString kindOf(const LoopbackHttpServer::Request &request, int *imageNumber = nullptr)
{
    const Json body = Json::parse(request.body.toStdString());
    const QString system = QString::fromStdString(body["system"].get<std::string>());
    const Json &last = body["messages"].back()["content"].back();
    const QString text = last.contains("text")
        ? QString::fromStdString(last["text"].get<std::string>()) : QString();
    static const QRegularExpression image(QStringLiteral("^Image (\\d+) of \\d+\\."));
    if (system.startsWith(QLatin1String("You are a thoughtful writer")))
        return QStringLiteral("narrative");
    if (system.startsWith(QLatin1String("You are extracting structured people data")))
        return QStringLiteral("people");
    if (text.startsWith(QLatin1String("Summarize what you've learned")))
        return QStringLiteral("summary");
    if (text.startsWith(QLatin1String("The user has identified")))
        return QStringLiteral("identify");
    if (const auto match = image.match(text); match.hasMatch()) {
        if (imageNumber)
            *imageNumber = match.captured(1).toInt();
        return QStringLiteral("image");
    }
    return QStringLiteral("other");
}

inline QString suggestion(const QString &filename, const QStringList &people = {},
                          const QString &confidence = QStringLiteral("high"))
{
    Json object{{"filename", filename.toStdString()}, {"date_estimate", "late 1990s"},
                {"people", Json::array()}, {"confidence", confidence.toStdString()}};
    for (const QString &person : people)
        object["people"].push_back(person.toStdString());
    return QString::fromStdString(object.dump());
}

// The Messages API on loopback: images get "picture N", the end gets a narrative
// and one person, unless `reply` answers first (an empty body falls through).
class FakeApi
{
public:
    using Reply = std::function<std::optional<Response>(const QString &kind, int image)>;

    FakeApi()
    {
        server.listen();
        ModelsApi::serve(server); // the engine asks which models the key may use
        qputenv("TARVIK_API_BASE_URL", server.url().toString().toUtf8());
        server.setHandler([this](const LoopbackHttpServer::Request &request) {
            int image = 0;
            const QString kind = kindOf(request, &image);
            kinds.append(kind);
            if (reply)
                if (std::optional<Response> answered = reply(kind, image))
                    return *answered;
            if (kind == QLatin1String("image"))
                return answer(suggestion(QStringLiteral("picture %1").arg(image)));
            if (kind == QLatin1String("narrative"))
                return answer(QStringLiteral("# The story\nIt was summer."));
            if (kind == QLatin1String("people"))
                return answer(QStringLiteral("[{\"name\":\"Jorvi\",\"description\":\"tall\"}]"));
            return answer(QStringLiteral("noted"));
        });
    }

    LoopbackHttpServer server;
    QStringList kinds;
    Reply reply;
};

} // namespace AiDialogsFixture
