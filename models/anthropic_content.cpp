/*
 * Builds text and image blocks and writes them as JSON. Each factory fills only the fields of its
 * kind, and toJson() picks the shape from the type alone.
 */
#include "models/anthropic_content.h"

namespace tarvik {

AnthropicContent AnthropicContent::textBlock(const QString &text)
{
    AnthropicContent block;
    block.type = QStringLiteral("text");
    block.text = text;
    return block;
}

// The data must already be base64, as it is passed on unchanged.
AnthropicContent AnthropicContent::imageBlock(const QString &mediaType, const QString &base64Data)
{
    AnthropicContent block;
    block.type = QStringLiteral("image");
    block.mediaType = mediaType;
    block.data = base64Data;
    return block;
}

nlohmann::ordered_json AnthropicContent::toJson() const
{
    // An ordered object keeps insertion order, so "type" is written first.
    nlohmann::ordered_json object;
    if (type == QLatin1String("image")) {
        object["type"] = "image";
        nlohmann::ordered_json source;
        source["type"] = "base64";
        source["media_type"] = mediaType.toStdString();
        source["data"] = data.toStdString();
        object["source"] = std::move(source);
    } else {
        object["type"] = "text";
        object["text"] = text.toStdString();
    }
    return object;
}

} // namespace tarvik
