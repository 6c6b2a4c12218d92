#pragma once

#include "models/zone_choice.h"

#include <QComboBox>

namespace tarvik {

// The zone a date dialog writes its dates in: "System (UTC+hh:mm on that
// date)" first, then every named zone the zone database knows.
class ZoneComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ZoneComboBox(QWidget *parent = nullptr);

    ZoneChoice zone() const;
};

} // namespace tarvik
