#pragma once

#include <QString>

#include <nlohmann/json.hpp>

namespace tarvik {

// Small bridges between model replies (QString) and nlohmann JSON values.
class JsonText
{
public:
    // The parsed value, or a discarded value when the text is not JSON.
    static nlohmann::ordered_json parse(const QString &text);
    // The JSON a model's reply carries: the whole reply, else the first fenced
    // block that is JSON, else the first object (or list, when `list`) that
    // starts somewhere in its prose. Models often say a word before or after the
    // value however they are asked; the caller still checks the value's shape.
    // A discarded value when the reply holds none.
    static nlohmann::ordered_json fromReply(const QString &reply, bool list = false);
    // A string as itself, any other value as its JSON text (a number as its digits).
    static QString textForm(const nlohmann::ordered_json &value);
};

} // namespace tarvik
