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
    // A string as itself, any other value as its JSON text (a number as its digits).
    static QString textForm(const nlohmann::ordered_json &value);
};

} // namespace tarvik
