/*
 * Builds the turns of a conversation and writes them as JSON, each content block through its own
 * toJson().
 */
#include "models/anthropic_message.h"

namespace tarvik {

AnthropicMessage AnthropicMessage::user(const QList<AnthropicContent> &content)
{
    return AnthropicMessage{QStringLiteral("user"), content};
}

AnthropicMessage AnthropicMessage::assistantText(const QString &text)
{
    return AnthropicMessage{QStringLiteral("assistant"), {AnthropicContent::textBlock(text)}};
}

nlohmann::ordered_json AnthropicMessage::toJson() const
{
    nlohmann::ordered_json object;
    object["role"] = role.toStdString();
    // Made an array explicitly: a turn without blocks is then written as [], where a default value
    // would be null.
    nlohmann::ordered_json blocks = nlohmann::ordered_json::array();
    for (const AnthropicContent &block : content)
        blocks.push_back(block.toJson());
    object["content"] = std::move(blocks);
    return object;
}

} // namespace tarvik
