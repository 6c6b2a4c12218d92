/*
 * Finds a JSON value in text that may wrap it in prose, and turns values back into text. Failed
 * parsing shows as a discarded value, not an exception, so each result has to be tested with
 * is_discarded() before use. The reply search runs from the strictest reading to the loosest and
 * stops at the first that parses.
 */
#include "models/json_text.h"

#include "models/code_fence.h"

#include <sstream>
#include <string>

namespace tarvik {

namespace {

using Json = nlohmann::ordered_json;

// Prose that opens a brace many times is not searched without end.
constexpr int maxStarts = 64;

// The value that begins at `start`, whatever follows it.
Json valueAt(const std::string &text, size_t start)
{
    std::istringstream in(text.substr(start));
    Json value;
    // Stream extraction stops after one complete value, so prose behind it is no error, whereas
    // parse() refuses any trailing text.
    try {
        in >> value;
    } catch (const Json::exception &) {
        return Json(Json::value_t::discarded);
    }
    return value;
}

} // namespace

Json JsonText::parse(const QString &text)
{
    return Json::parse(text.toStdString(), nullptr, false);
}

Json JsonText::fromReply(const QString &reply, bool list)
{
    Json whole = parse(CodeFence::strip(reply));
    if (!whole.is_discarded())
        return whole;
    for (const QString &block : CodeFence::blocks(reply)) {
        Json fenced = parse(block);
        if (!fenced.is_discarded())
            return fenced;
    }
    const std::string text = reply.toStdString();
    const char opening = list ? '[' : '{';
    size_t start = text.find(opening);
    for (int tries = 0; start != std::string::npos && tries < maxStarts; ++tries) {
        Json value = valueAt(text, start);
        if (!value.is_discarded())
            return value;
        start = text.find(opening, start + 1);
    }
    return Json(Json::value_t::discarded);
}

QString JsonText::textForm(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // The replace handler writes U+FFFD for invalid UTF-8, where the default strict handler would
    // throw.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

} // namespace tarvik
