/*
 * Lays out a question page once in the constructor and fills it from the state object in
 * refresh(), which sets the texts, the bar and whether the photo shows. Typing and button presses
 * go straight to the state's slots, so no answer is kept here beyond the field itself. The picture
 * in the photo box is set by the owner through photo().
 */
#include "views/ai_identification_view.h"

#include "screens/ai_rename_progress_state.h"
#include "views/ai_dialog_parts.h"
#include "views/picture_box.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

using namespace AiDialogParts;

namespace {

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    // Push buttons inside a dialog are auto-default, so Return in the answer field would also
    // press one of them; here it must only submit the answer.
    b->setAutoDefault(false);
    return b;
}

} // namespace

AiIdentificationView::AiIdentificationView(AiRenameProgressState *state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(this);
    icon->setPixmap(sparkles(this).pixmap(24, 24));
    titleRow->addWidget(icon);
    titleRow->addWidget(label(tr("AI Image Analysis"), 20, this), 1);
    m_cost = label(QString(), 12, this, true);
    titleRow->addWidget(m_cost);
    layout->addLayout(titleRow);

    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(tr("Progress"));
    layout->addWidget(m_bar);
    m_status = label(QString(), 14, this);
    layout->addWidget(m_status);

    m_photo = new PictureBox(PictureBox::Fit::Contain, 8, 40, this);
    m_photo->setMinimumHeight(160);
    m_photo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_photo, 1);

    layout->addWidget(label(tr("AI's guess:"), 12, this, true));
    m_guess = label(QString(), 14, this);
    // Starts from the label's own font, so the pixel size set by label() is kept.
    QFont italic = m_guess->font();
    italic.setItalic(true);
    m_guess->setFont(italic);
    m_guess->setWordWrap(true);
    layout->addWidget(m_guess);

    QLabel *answerLabel = label(tr("Who are these people?"), 12, this);
    m_answer = new QLineEdit(this);
    m_answer->setAccessibleName(tr("Who are these people?"));
    m_answer->setPlaceholderText(tr("e.g. \"Jorvi and his wife Lissel\""));
    answerLabel->setBuddy(m_answer);
    layout->addWidget(answerLabel);
    layout->addWidget(m_answer);
    // The state is given the text on each edit, so submitUserInput() needs no argument, whether
    // Return or the Submit button calls it.
    connect(m_answer, &QLineEdit::textChanged, m_state, &AiRenameProgressState::setAnswerText);
    connect(m_answer, &QLineEdit::returnPressed, m_state,
            &AiRenameProgressState::submitUserInput);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton *submit = button(tr("Submit"), this);
    submit->setProperty("filled", true);
    QPushButton *skip = button(tr("Skip"), this);
    // Created without a caption: refresh() sets it, and the accessible name with it, as both
    // change with the state.
    m_pause = button(QString(), this);
    QPushButton *cancel = button(tr("Cancel"), this);
    buttons->addWidget(submit);
    buttons->addWidget(skip);
    buttons->addSpacing(16);
    buttons->addWidget(m_pause);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(submit, &QPushButton::clicked, m_state, &AiRenameProgressState::submitUserInput);
    connect(skip, &QPushButton::clicked, m_state, &AiRenameProgressState::skipUserInput);
    connect(m_pause, &QPushButton::clicked, m_state, &AiRenameProgressState::togglePause);
    connect(cancel, &QPushButton::clicked, m_state, &AiRenameProgressState::cancel);
}

void AiIdentificationView::refresh()
{
    showText(m_cost, m_state->costText());
    // The bar counts in thousandths, as its range says: a fraction of 0.375 becomes 375.
    m_bar->setValue(int(m_state->fraction() * 1000));
    showText(m_status, m_state->statusText());
    showText(m_guess, m_state->peopleGuess().value_or(tr("Unknown")));
    m_pause->setText(m_state->pauseText());
    m_pause->setAccessibleName(m_state->pauseText());
    // With no photo to ask about, the box is hidden and gives its room back to the layout.
    m_photo->setVisible(m_state->questionImagePath().has_value());
}

void AiIdentificationView::ask()
{
    // Clearing a filled field emits textChanged, so the state is handed the empty text too and is
    // not left with the answer to the question before.
    m_answer->clear();
    m_answer->setFocus();
}

} // namespace tarvik
