#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMimeData>
#include <QString>
#include <QStringList>

namespace tarvik {

// The drag payload of file rows: their full paths as a JSON array under a type of
// our own, so a drag from another program never starts a date copy.
namespace FilePathsMime {

inline QString type()
{
    return QStringLiteral("application/x-tarvik-file-paths");
}

inline QMimeData *encode(const QStringList &paths)
{
    auto *mime = new QMimeData;
    mime->setData(type(),
                  QJsonDocument(QJsonArray::fromStringList(paths)).toJson(QJsonDocument::Compact));
    return mime;
}

// Empty for any other drag, and for entries that are not strings.
inline QStringList decode(const QMimeData *mime)
{
    if (!mime || !mime->hasFormat(type()))
        return {};
    QStringList paths;
    for (const QJsonValue &value : QJsonDocument::fromJson(mime->data(type())).array())
        if (value.isString() && !value.toString().isEmpty())
            paths.append(value.toString());
    return paths;
}

} // namespace FilePathsMime

} // namespace tarvik
