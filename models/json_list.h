#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace tarvik {

// The stored form of the program's lists: one compact JSON array of objects. Reading
// is all or nothing: malformed text, a non-array, or one element that its type
// refuses makes the whole list empty, so a damaged setting never half-loads.
class JsonList
{
public:
    // T provides `static std::optional<T> fromJson(const nlohmann::ordered_json &)`.
    template<typename T>
    static QList<T> read(const std::optional<QString> &text)
    {
        if (!text)
            return {};
        const QByteArray utf8 = text->toUtf8();
        const auto doc = nlohmann::ordered_json::parse(utf8.begin(), utf8.end(), nullptr, false);
        if (doc.is_discarded() || !doc.is_array())
            return {};
        QList<T> list;
        list.reserve(qsizetype(doc.size()));
        for (const auto &element : doc) {
            if (!element.is_object())
                return {};
            std::optional<T> value = T::fromJson(element);
            if (!value)
                return {};
            list.append(std::move(*value));
        }
        return list;
    }

    // T provides `nlohmann::ordered_json toJson() const`.
    template<typename T>
    static QString write(const QList<T> &list)
    {
        nlohmann::ordered_json array = nlohmann::ordered_json::array();
        for (const T &value : list)
            array.push_back(value.toJson());
        return QString::fromStdString(array.dump());
    }

    // The length of the stored array without reading its elements: 0 when the text
    // is absent or not a JSON array (the people count of the settings).
    static qsizetype count(const std::optional<QString> &text)
    {
        if (!text)
            return 0;
        const QByteArray utf8 = text->toUtf8();
        const auto doc = nlohmann::ordered_json::parse(utf8.begin(), utf8.end(), nullptr, false);
        return !doc.is_discarded() && doc.is_array() ? qsizetype(doc.size()) : 0;
    }
};

} // namespace tarvik
