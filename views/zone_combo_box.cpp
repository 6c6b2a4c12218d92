/*
 * Fills a combo box with time zones and turns the chosen entry back into a ZoneChoice. Entry 0
 * stands for the system zone and is marked by empty data; setDates() changes only its text, so the
 * selection survives new dates.
 */
#include "views/zone_combo_box.h"

#include "models/capture_time.h"

#include <QTimeZone>

#include <algorithm>

namespace tarvik {

ZoneComboBox::ZoneComboBox(QWidget *parent) : QComboBox(parent)
{
    setAccessibleName(tr("Time zone"));
    // Must exist before setDates(), which writes the text of item 0.
    addItem(QString(), QString());
    setDates({});
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
        const QString name = QString::fromUtf8(id);
        // Named zones and the fixed "UTC±hh:mm" ones; the database's aliases
        // without a region ("EST5EDT", "GMT+3") only confuse.
        if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1String("UTC")))
            addItem(name, name);
    }
}

void ZoneComboBox::setDates(const QList<QDateTime> &walls)
{
    QList<int> offsets;
    for (const QDateTime &wall : walls) {
        if (wall.isValid())
            offsets.append(CaptureTime::systemOffsetAt(wall.date(), wall.time()));
    }
    // unique() removes only equal neighbours, hence the sort. Two summer dates and a winter one
    // can leave two offsets, shown as "UTC+01:00 or UTC+02:00".
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    QStringList names;
    for (const int offset : std::as_const(offsets))
        names.append(QStringLiteral("UTC") + CaptureTime::offsetText(offset));
    QString text;
    if (names.isEmpty()) {
        const int now = QDateTime::currentDateTime().offsetFromUtc();
        text = tr("System (UTC%1 today)").arg(CaptureTime::offsetText(now));
    } else if (names.size() == 1) {
        text = tr("System (%1 on that date)").arg(names.first());
    } else {
        text = tr("System (%1 on those dates)").arg(names.join(tr(" or ")));
    }
    setItemText(0, text);
}

ZoneChoice ZoneComboBox::zone() const
{
    const QString name = currentData().toString();
    if (name.isEmpty())
        return ZoneChoice();
    // A name that cannot be parsed gives the same choice as the system entry.
    return ZoneChoice::parse(name).value_or(ZoneChoice());
}

} // namespace tarvik
