/*
 * Lays out one rename suggestion as a row of columns and forwards the user's changes as signals.
 * The constructor fills the widgets from the item and keeps no copy of it, so later changes come
 * in through setAccepted() and setThumbnail() and go out through acceptedChanged and nameEdited.
 * Both signals are connected after the initial values are set, so building a row emits neither.
 */
#include "views/review_row.h"

#include "views/ai_dialog_parts.h"
#include "views/confidence_badge.h"
#include "views/picture_box.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>

namespace tarvik {

using namespace AiDialogParts;

namespace {

// A one-line label that cuts its text with an ellipsis; a screen reader hears it whole.
class ElidedLabel : public QLabel
{
public:
    ElidedLabel(const QString &text, QWidget *parent) : QLabel(parent), m_full(text)
    {
        setAccessibleName(text);
        setMinimumWidth(20);
        // Ignored keeps the full text's width from setting the column's width; the layout decides
        // and the text is cut to fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        // Cut from m_full rather than from the shown text, so a wider column brings the hidden
        // part back.
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, event->size().width()));
    }

private:
    QString m_full;
};

} // namespace

ReviewRow::ReviewRow(const AiRenameReviewItem &item, const QString &dateText,
                     const QString &peopleTip, int thumbnailSide, QWidget *parent)
    : QWidget(parent)
{
    const AiRenameSuggestion &s = item.suggestion;
    setAccessibleName(s.originalName);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(gap);

    m_check = new QCheckBox(this);
    m_check->setAccessibleName(tr("Rename %1").arg(s.originalName));
    m_check->setChecked(item.accepted);
    layout->addWidget(m_check);
    connect(m_check, &QCheckBox::toggled, this, &ReviewRow::acceptedChanged);

    // The placeholder icon takes half the side but at least 10 pixels: a side of 48 gives 24, a
    // side of 16 gives 10.
    m_thumbnail = new PictureBox(PictureBox::Fit::Cover, 4, qMax(10, thumbnailSide / 2), this);
    m_thumbnail->setFixedSize(thumbnailSide, thumbnailSide);
    layout->addWidget(m_thumbnail);

    auto *original = new ElidedLabel(s.originalName, this);
    QFont small = original->font();
    small.setPixelSize(12);
    original->setFont(small);
    original->setToolTip(peopleTip);
    // The current and suggested names share the spare width 3 to 4; the other columns take no
    // stretch.
    layout->addWidget(original, 3);

    auto *field = new QWidget(this);
    auto *fieldLayout = new QHBoxLayout(field);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->setSpacing(2);
    m_name = new QLineEdit(item.nameController, field);
    m_name->setAccessibleName(tr("Suggested name for %1").arg(s.originalName));
    QFont fieldFont = m_name->font();
    fieldFont.setPixelSize(12);
    m_name->setFont(fieldFont);
    // Shows the start of a long name instead of its end.
    m_name->setCursorPosition(0);
    fieldLayout->addWidget(m_name, 1);
    QLabel *suffix = label(item.extension, 11, field, true);
    fieldLayout->addWidget(suffix);
    layout->addWidget(field, 4);
    // Every change after the first text: typing, pasting, or a screen reader's set text.
    connect(m_name, &QLineEdit::textChanged, this, &ReviewRow::nameEdited);

    QLabel *date = label(dateText, 12, this, dateText == QLatin1String("--"));
    if (dateText != QLatin1String("--"))
        date->setForegroundRole(QPalette::Link);
    date->setFixedWidth(dateWidth);
    layout->addWidget(date);

    auto *badge = new ConfidenceBadge(s.confidence, this);
    badge->setFixedWidth(confidenceWidth);
    layout->addWidget(badge);
}

void ReviewRow::setAccepted(bool accepted)
{
    const QSignalBlocker quiet(m_check); // not the user's choice
    m_check->setChecked(accepted);
}

void ReviewRow::setThumbnail(const QImage &image)
{
    m_thumbnail->setImage(image);
}

} // namespace tarvik
