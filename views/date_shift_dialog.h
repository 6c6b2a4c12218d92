#pragma once

#include <QDialog>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace tarvik {

class DateShiftState;
class ZoneComboBox;

// "Shift Dates": an offset (sign, days, hours, minutes, seconds) or, for one
// photo, the time it was really taken at; the zone; and the preview of every
// file. Shows a DateShiftState and hands every change to it. Accepted means
// apply.
class DateShiftDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DateShiftDialog(DateShiftState &state, QWidget *parent = nullptr);

    QTableWidget *table() const { return m_table; }
    QPushButton *applyButton() const { return m_apply; }
    ZoneComboBox *zoneBox() const { return m_zone; }
    QSpinBox *hoursBox() const { return m_hours; }

private:
    void offsetEdited();
    void takenAtEdited();
    void zoneEdited();
    void showState(); // the state's rows, summary and apply button

    DateShiftState &m_state;
    QRadioButton *m_byOffset = nullptr;
    QRadioButton *m_byTakenAt = nullptr;
    QComboBox *m_sign = nullptr;
    QSpinBox *m_days = nullptr;
    QSpinBox *m_hours = nullptr;
    QSpinBox *m_minutes = nullptr;
    QSpinBox *m_seconds = nullptr;
    QDateTimeEdit *m_takenAt = nullptr;
    ZoneComboBox *m_zone = nullptr;
    QLabel *m_summary = nullptr;
    QTableWidget *m_table = nullptr;
    QPushButton *m_apply = nullptr;
};

} // namespace tarvik
