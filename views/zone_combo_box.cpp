#include "views/zone_combo_box.h"

#include <QTimeZone>

namespace tarvik {

ZoneComboBox::ZoneComboBox(QWidget *parent) : QComboBox(parent)
{
    setAccessibleName(tr("Time zone"));
    // The model's label of the system zone is English; the list speaks the user's language.
    addItem(tr("System (UTC+hh:mm on that date)"), QString());
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds()) {
        const QString name = QString::fromUtf8(id);
        // Named zones and the fixed "UTC±hh:mm" ones; the database's aliases
        // without a region ("EST5EDT", "GMT+3") only confuse.
        if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1String("UTC")))
            addItem(name, name);
    }
}

ZoneChoice ZoneComboBox::zone() const
{
    const QString name = currentData().toString();
    if (name.isEmpty())
        return ZoneChoice();
    return ZoneChoice::parse(name).value_or(ZoneChoice());
}

} // namespace tarvik
