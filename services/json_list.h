#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

// The stored form of the remembered lists (date buckets, location buckets,
// people): one compact JSON array of objects, members kept in the order written.
//
// Reading is all or nothing: malformed JSON, a value that is not an array, or any
// element that its reader refuses makes the whole list empty. Nothing is written
// back, so the stored text survives until the list is next saved.
namespace JsonList {

using Json = nlohmann::ordered_json;

// `reader` maps one element to std::optional<T> (nullopt refuses it). It may throw
// nlohmann's exceptions on a field of the wrong type; those also refuse the list.
template<typename T, typename Reader>
QList<T> read(const std::optional<QString> &stored, Reader reader)
{
    if (!stored)
        return {};
    try {
        const Json array = Json::parse(stored->toStdString());
        if (!array.is_array())
            return {};
        QList<T> items;
        items.reserve(qsizetype(array.size()));
        for (const Json &element : array) {
            if (!element.is_object())
                return {};
            std::optional<T> item = reader(element);
            if (!item)
                return {};
            items.append(std::move(*item));
        }
        return items;
    } catch (const nlohmann::json::exception &) {
        return {};
    }
}

// `writer` maps one element to its JSON object. The result has no whitespace
// between tokens; text that is not valid UTF-8 is replaced rather than thrown on.
template<typename T, typename Writer>
QString write(const QList<T> &items, Writer writer)
{
    Json array = Json::array();
    for (const T &item : items)
        array.push_back(writer(item));
    return QString::fromStdString(
        array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The length of the stored array, without reading its elements: 0 when absent
// or when the text is not a JSON array.
inline qsizetype count(const std::optional<QString> &stored)
{
    if (!stored)
        return 0;
    try {
        const Json array = Json::parse(stored->toStdString());
        return array.is_array() ? qsizetype(array.size()) : 0;
    } catch (const nlohmann::json::exception &) {
        return 0;
    }
}

} // namespace JsonList
