#include "views/api_key_field.h"

#include "screens/settings_state.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

enum class FieldGlyph { Eye, EyeCrossed, Bin };

// Drawn rather than taken from an icon theme, so they exist on every desktop.
QIcon glyphIcon(FieldGlyph glyph, const QColor &colour)
{
    QPixmap pixmap(QSize(24, 24) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (glyph == FieldGlyph::Bin) {
        p.drawLine(QPointF(5, 7), QPointF(19, 7));
        p.drawLine(QPointF(10, 4.5), QPointF(14, 4.5));
        QPainterPath can;
        can.moveTo(7, 7);
        can.lineTo(8, 20);
        can.lineTo(16, 20);
        can.lineTo(17, 7);
        p.drawPath(can);
        p.drawLine(QPointF(10.5, 10), QPointF(10.5, 17));
        p.drawLine(QPointF(13.5, 10), QPointF(13.5, 17));
    } else {
        QPainterPath eye;
        eye.moveTo(3, 12);
        eye.quadTo(12, 3, 21, 12);
        eye.quadTo(12, 21, 3, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (glyph == FieldGlyph::EyeCrossed)
            p.drawLine(QPointF(4, 20), QPointF(20, 4));
    }
    return QIcon(pixmap);
}

QToolButton *iconButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ApiKeyField::ApiKeyField(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto *label = new QLabel(tr("Anthropic API Key"), this);
    layout->addWidget(label);

    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    m_field = new QLineEdit(this);
    m_field->setAccessibleName(tr("Anthropic API Key"));
    m_field->setPlaceholderText(QStringLiteral("sk-ant-..."));
    // Bullets as the mask, whatever the style would draw.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; }"));
    label->setBuddy(m_field);
    row->addWidget(m_field, 1);
    m_eye = iconButton(this);
    row->addWidget(m_eye);
    m_remove = iconButton(this);
    m_remove->setToolTip(tr("Remove API key"));
    m_remove->setAccessibleName(tr("Remove API key"));
    m_remove->hide();
    row->addWidget(m_remove);
    layout->addLayout(row);

    m_note = new QLabel(this);
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont small = m_note->font();
    small.setPixelSize(12);
    m_note->setFont(small);
    layout->addWidget(m_note);

    // Any change of the text counts (typing, pasting, an assistive tool setting it);
    // clear() and the mask never report one.
    connect(m_field, &QLineEdit::textChanged, this, &ApiKeyField::textEdited);
    connect(m_eye, &QToolButton::clicked, this, [this] { setMasked(!m_masked); });
    connect(m_remove, &QToolButton::clicked, this, &ApiKeyField::removeRequested);

    setMasked(true);
    showState(false, std::nullopt);
}

void ApiKeyField::showState(bool saved, const std::optional<QString> &problem)
{
    m_saved = saved;
    m_problem = problem;
    m_remove->setVisible(saved);
    QString text;
    QColor colour = palette().color(QPalette::PlaceholderText);
    if (problem) {
        text = *problem;
        colour = QColor(0xDC, 0x26, 0x26);
    } else if (saved) {
        text = tr("API key saved");
        colour = QColor(0x16, 0xA3, 0x4A);
    } else {
        text = tr("Get a key at ") + SettingsState::keyConsoleAddress();
    }
    m_note->setText(text);
    m_note->setAccessibleName(text);
    QPalette notePalette = m_note->palette();
    notePalette.setColor(QPalette::WindowText, colour);
    m_note->setPalette(notePalette);
}

void ApiKeyField::clear()
{
    const QSignalBlocker quiet(m_field);
    m_field->clear();
}

void ApiKeyField::setMasked(bool masked)
{
    m_masked = masked;
    m_field->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    const QString tip = masked ? tr("Show") : tr("Hide");
    m_eye->setToolTip(tip);
    m_eye->setAccessibleName(tip);
    updateIcons();
}

void ApiKeyField::updateIcons()
{
    const QColor colour = palette().color(QPalette::WindowText);
    m_eye->setIcon(glyphIcon(m_masked ? FieldGlyph::Eye : FieldGlyph::EyeCrossed, colour));
    m_remove->setIcon(glyphIcon(FieldGlyph::Bin, colour));
}

void ApiKeyField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        updateIcons();
        showState(m_saved, m_problem); // the note's muted colour follows the theme
    }
}

} // namespace tarvik
