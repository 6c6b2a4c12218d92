#pragma once

#include <QWidget>

namespace tarvik {

// The model's confidence as a small coloured mark and its text: green with a
// check for "high", orange with a question mark for "low", blue with an "i" for
// anything else.
class ConfidenceBadge : public QWidget
{
    Q_OBJECT
public:
    explicit ConfidenceBadge(const QString &confidence, QWidget *parent = nullptr);

    // The colour for a confidence text.
    static QColor color(const QString &confidence);
};

} // namespace tarvik
