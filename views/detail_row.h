#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tarvik {

// One line of the detail panel's metadata: a grey label 100 wide, the value, and
// an optional warning icon. The value label's accessible name is its text, so a
// screen reader hears the value; its description names the row.
class DetailRow : public QWidget
{
    Q_OBJECT
public:
    explicit DetailRow(const QString &label, QWidget *parent = nullptr);

    // An empty warning hides the icon.
    void setValue(const QString &value, const QString &warning = {});

    QString label() const;
    QLabel *valueLabel() const { return m_value; }
    QLabel *warningIcon() const { return m_warning; }

private:
    QLabel *m_name;
    QLabel *m_value;
    QLabel *m_warning;
};

} // namespace tarvik
