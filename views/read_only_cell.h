#pragma once

#include <QString>
#include <QTableWidgetItem>

namespace tarvik {

// A table cell the user reads but does not edit; its tooltip shows the whole
// text when the column is too narrow for it.
inline QTableWidgetItem *readOnlyCell(const QString &text, Qt::ItemFlags flags = Qt::ItemIsEnabled)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(flags);
    item->setToolTip(text);
    return item;
}

} // namespace tarvik
