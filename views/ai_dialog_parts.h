#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

class QFrame;
class QLabel;
class QWidget;

namespace tarvik {

// Pieces the three AI dialogs share: labels that show a value, dividers and the
// small drawn icons (drawn so they exist on every desktop).
namespace AiDialogParts {

enum class Glyph { Check, Question, Info, Error, Image, People, Document };

// Plain text at a pixel size; muted text takes the placeholder colour.
QLabel *label(const QString &text, int pixelSize, QWidget *parent, bool muted = false);
// Sets the text and the name a screen reader hears, which is the text itself.
void showText(QLabel *label, const QString &text);
QFrame *divider(QWidget *parent);
// `glyph` in an outlined circle (Image, People and Document are drawn plain).
QIcon icon(Glyph glyph, const QColor &color, int size);
QIcon sparkles(const QWidget *forPalette);

QColor green();
QColor orange();
QColor blue();
QColor red();

} // namespace AiDialogParts

} // namespace tarvik
