#include "views/confidence_badge.h"

#include "views/ai_dialog_parts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tarvik {

using namespace AiDialogParts;

QColor ConfidenceBadge::color(const QString &confidence)
{
    if (confidence == QLatin1String("high"))
        return green();
    if (confidence == QLatin1String("low"))
        return orange();
    return blue();
}

ConfidenceBadge::ConfidenceBadge(const QString &confidence, QWidget *parent) : QWidget(parent)
{
    const Glyph glyph = confidence == QLatin1String("high")  ? Glyph::Check
                        : confidence == QLatin1String("low") ? Glyph::Question
                                                             : Glyph::Info;
    const QColor tint = color(confidence);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *mark = new QLabel(this);
    mark->setPixmap(icon(glyph, tint, 14).pixmap(14, 14));
    mark->setAccessibleName(tr("Confidence"));
    layout->addWidget(mark);
    QLabel *text = label(confidence, 11, this);
    QPalette pal = text->palette();
    pal.setColor(QPalette::WindowText, tint);
    text->setPalette(pal);
    layout->addWidget(text);
    layout->addStretch(1);
    setAccessibleName(tr("Confidence: %1").arg(confidence));
}

} // namespace tarvik
