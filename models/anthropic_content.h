#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace tarvik {

// One content block of a conversation turn: a text or a base64 image.
struct AnthropicContent
{
    QString type; // "text" or "image"
    QString text;      // text blocks only
    QString mediaType; // image blocks only
    QString data;      // image blocks only: base64 without line breaks

    static AnthropicContent textBlock(const QString &text);
    static AnthropicContent imageBlock(const QString &mediaType, const QString &base64Data);

    // An image block carries its bytes under "source" and never a "text" member;
    // every other block is sent as text.
    nlohmann::ordered_json toJson() const;
};

} // namespace tarvik
