#pragma once

#include <QString>

#include <array>
#include <optional>

namespace tarvik {

// The columns the file list sorts by, and the direction; stored by name.
enum class SortColumn { name, created, modified, type, size };
enum class SortDirection { ascending, descending };

namespace SortNames {

inline QString columnName(SortColumn column)
{
    static const std::array<const char *, 5> names = {"name", "created", "modified", "type",
                                                      "size"};
    return QString::fromLatin1(names[size_t(column)]);
}

inline QString directionName(SortDirection direction)
{
    return direction == SortDirection::ascending ? QStringLiteral("ascending")
                                                 : QStringLiteral("descending");
}

// An unknown or missing name gives the default (name, ascending).
inline SortColumn columnFromName(const std::optional<QString> &name)
{
    for (SortColumn c : {SortColumn::name, SortColumn::created, SortColumn::modified,
                         SortColumn::type, SortColumn::size}) {
        if (name && *name == columnName(c))
            return c;
    }
    return SortColumn::name;
}

inline SortDirection directionFromName(const std::optional<QString> &name)
{
    return name && *name == QStringLiteral("descending") ? SortDirection::descending
                                                         : SortDirection::ascending;
}

} // namespace SortNames

} // namespace tarvik
