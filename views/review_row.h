#pragma once

#include "models/ai_rename_review_item.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace tarvik {

class PictureBox;

// One suggestion in the review: its tick, thumbnail, current name, the suggested
// name to edit (the extension fixed after it), the date the suggestion implies and
// the confidence. It reports the tick and every edit; the dialog decides.
class ReviewRow : public QWidget
{
    Q_OBJECT
public:
    // Width of the date and confidence columns, and the gap between columns.
    static constexpr int dateWidth = 80;
    static constexpr int confidenceWidth = 70;
    static constexpr int gap = 8;

    // `dateText` is what the date column shows ("1997", "--"), `peopleTip` the
    // name's tooltip; `thumbnailSide` in logical pixels.
    ReviewRow(const AiRenameReviewItem &item, const QString &dateText, const QString &peopleTip,
              int thumbnailSide, QWidget *parent = nullptr);

    void setAccepted(bool accepted);
    void setThumbnail(const QImage &image);

    QCheckBox *check() const { return m_check; }
    QLineEdit *nameField() const { return m_name; }
    PictureBox *thumbnail() const { return m_thumbnail; }

Q_SIGNALS:
    void acceptedChanged(bool accepted);
    void nameEdited(const QString &name);

private:
    QCheckBox *m_check;
    PictureBox *m_thumbnail;
    QLineEdit *m_name;
};

} // namespace tarvik
