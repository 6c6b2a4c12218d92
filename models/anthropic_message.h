#pragma once

#include "models/anthropic_content.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace tarvik {

// One turn of a conversation with the Messages API.
struct AnthropicMessage
{
    QString role; // "user" or "assistant"
    QList<AnthropicContent> content;

    static AnthropicMessage user(const QList<AnthropicContent> &content);
    static AnthropicMessage assistantText(const QString &text);

    nlohmann::ordered_json toJson() const;
};

} // namespace tarvik
