#pragma once

#include "models/zone_choice.h"

#include <QComboBox>

namespace tarvik {

// The zone a date dialog writes its dates in: the system zone first, named
// with the offset it has on the dates to be written ("System (UTC+02:00 on
// that date)"), then every named zone the zone database knows.
class ZoneComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZoneComboBox(QWidget *parent = nullptr);

    ZoneChoice zone() const;
    // The local wall-clock times the dates will be written at; none: today.
    void setDates(const QList<QDateTime> &walls);
};

} // namespace tarvik
