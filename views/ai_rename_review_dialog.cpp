/*
 * Lets the user tick, edit and apply the names suggested by a run. The constructor builds one
 * ReviewRow for each item of the state and connects the widgets so that clicks and edits go to the
 * state; the state's changed signal runs refresh(), which writes ticks, counts and the button text
 * back. Row i stands for item i throughout, so the item list must keep its length and order while
 * the dialog lives. Thumbnails come separately: a source is set after construction, and
 * imageReady() asks it again once a picture has loaded.
 */
#include "views/ai_rename_review_dialog.h"

#include "screens/ai_rename_review_state.h"
#include "views/ai_dialog_parts.h"
#include "views/review_row.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvik {

using namespace AiDialogParts;

namespace {

QPushButton *textButton(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setAccessibleName(text);
    b->setFlat(true);
    // Push buttons in a dialog are auto-default, so a focused one would take Enter; without this,
    // Enter could change the selection instead of reaching the default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The scale is held to 1 to 4 before it is multiplied, so a row's thumbnail side is 28 to 112
// pixels: scale 0 gives 28, scale 2 gives 56 and scale 9 gives 112. The state must not be null, as
// its texts and items are read while the widgets are built.
AiRenameReviewDialog::AiRenameReviewDialog(AiRenameReviewState *state, int thumbnailScale,
                                           QWidget *parent)
    : QDialog(parent), m_state(state), m_thumbnailSide(28 * int(qBound(1, thumbnailScale, 4)))
{
    m_state->setParent(this);
    setModal(true);
    setWindowTitle(tr("Review AI Suggestions"));
    setAccessibleName(tr("Review AI Suggestions"));
    // The dialog opens at its largest size; the user can make it smaller but not larger.
    setMaximumSize(900, 700);
    resize(900, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);

    auto *titleRow = new QHBoxLayout;
    auto *mark = new QLabel(this);
    mark->setPixmap(sparkles(this).pixmap(24, 24));
    titleRow->addWidget(mark);
    titleRow->addWidget(label(tr("Review AI Suggestions"), 20, this), 1);
    titleRow->addWidget(label(m_state->summaryText(), 12, this));
    layout->addLayout(titleRow);

    auto *toolRow = new QHBoxLayout;
    QPushButton *all = textButton(tr("Select All"), this);
    QPushButton *none = textButton(tr("Deselect All"), this);
    toolRow->addWidget(all);
    toolRow->addWidget(none);
    toolRow->addStretch(1);
    connect(all, &QPushButton::clicked, m_state, &AiRenameReviewState::selectAll);
    connect(none, &QPushButton::clicked, m_state, &AiRenameReviewState::deselectAll);
    // The summary is optional, and without one there is no button at all.
    if (m_state->run().narrativeSummary) {
        auto *narrative = new QPushButton(icon(Glyph::Document, palette().color(QPalette::Link),
                                               18),
                                          tr("View Narrative"), this);
        narrative->setAccessibleName(tr("View Narrative"));
        narrative->setAutoDefault(false);
        toolRow->addWidget(narrative);
        connect(narrative, &QPushButton::clicked, this, [this] { openNarrative(); });
    }
    layout->addLayout(toolRow);
    layout->addWidget(divider(this));

    auto *headings = new QHBoxLayout;
    // Spacing and the two fixed widths come from ReviewRow, so the headings follow the same
    // measures as the rows. The two name columns share what is left 3 to 4: of 700 pixels, 300 go
    // to the original and 400 to the suggestion.
    headings->setSpacing(ReviewRow::gap);
    auto *blank = new QWidget(this);
    blank->setFixedWidth(40);
    headings->addWidget(blank);
    headings->addWidget(label(tr("Original"), 11, this, true), 3);
    headings->addWidget(label(tr("Suggested Name"), 11, this, true), 4);
    QLabel *date = label(tr("Date Est."), 11, this, true);
    date->setFixedWidth(ReviewRow::dateWidth);
    headings->addWidget(date);
    QLabel *confidence = label(tr("Confidence"), 11, this, true);
    confidence->setFixedWidth(ReviewRow::confidenceWidth);
    headings->addWidget(confidence);
    layout->addLayout(headings);
    // The rows must exist before the refresh() at the end, which reads m_rows by item index.
    layout->addWidget(buildRows(), 1);
    layout->addWidget(divider(this));

    const QList<PersonProfile> &people = m_state->run().discoveredPeople;
    // When nobody was found, m_remember stays null, and refresh() tests for that.
    if (!people.isEmpty()) {
        auto *peopleRow = new QHBoxLayout;
        auto *peopleIcon = new QLabel(this);
        peopleIcon->setPixmap(
            icon(Glyph::People, palette().color(QPalette::WindowText), 18).pixmap(18, 18));
        peopleRow->addWidget(peopleIcon);
        QLabel *names = label(m_state->peopleText(), 12, this);
        names->setWordWrap(true);
        peopleRow->addWidget(names, 1);
        m_remember = new QCheckBox(tr("Remember"), this);
        m_remember->setProperty("switch", true);
        m_remember->setAccessibleName(tr("Remember"));
        m_remember->setAccessibleDescription(tr("Remember these people for later runs"));
        m_remember->setLayoutDirection(Qt::RightToLeft); // the words before the switch
        peopleRow->addWidget(m_remember);
        layout->addLayout(peopleRow);
        // Toggled, not clicked: a screen reader's "toggle" changes it without a click.
        connect(m_remember, &QCheckBox::toggled, m_state,
                &AiRenameReviewState::setSavePeopleMemory);
    }

    auto *bottom = new QHBoxLayout;
    m_selected = label(QString(), 12, this);
    bottom->addWidget(m_selected, 1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setAccessibleName(tr("Cancel"));
    cancel->setAutoDefault(false);
    m_apply = new QPushButton(icon(Glyph::Check, palette().color(QPalette::HighlightedText), 18),
                              QString(), this);
    m_apply->setProperty("filled", true);
    // Enter applies the renames, since the other buttons made here are not auto-default.
    m_apply->setDefault(true);
    bottom->addWidget(cancel);
    bottom->addWidget(m_apply);
    layout->addLayout(bottom);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // refresh() already disables the button at a count of zero; the count is read again here so
    // that the dialog is never accepted through this button with nothing ticked.
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (m_state->acceptedCount() > 0)
            accept(); // the caller takes the result, which remembers the people
    });

    connect(m_state, &AiRenameReviewState::changed, this, &AiRenameReviewDialog::refresh);
    refresh();
}

// Builds the scrolling list and fills m_rows in item order. It is meant to run once, as a second
// call would append further rows and break the match between row and item index.
QWidget *AiRenameReviewDialog::buildRows()
{
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QList<AiRenameReviewItem> &items = m_state->items();
    for (int i = 0; i < int(items.size()); ++i) {
        const AiRenameSuggestion &s = items[i].suggestion;
        auto *row = new ReviewRow(items[i], AiRenameReviewState::dateText(s),
                                  AiRenameReviewState::peopleTip(s), m_thumbnailSide, list);
        // The index is captured by value, so each row keeps its own: ticking the third row calls
        // setAccepted(2, true).
        connect(row, &ReviewRow::acceptedChanged, m_state,
                [this, i](bool accepted) { m_state->setAccepted(i, accepted); });
        connect(row, &ReviewRow::nameEdited, m_state,
                [this, i](const QString &name) { m_state->setName(i, name); });
        rows->addWidget(row);
        m_rows.append(row);
    }
    // Takes the spare height, so a short list stays at the top instead of spreading out.
    rows->addStretch(1);
    auto *scroll = new QScrollArea(this);
    scroll->setAccessibleName(tr("Suggestions"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list was made without a parent; the scroll area takes ownership of it here.
    scroll->setWidget(list);
    return scroll;
}

// Asks for each row's picture at once, so the source must be callable when there are items. A null
// image is passed on as it is, and the row gets its picture later through imageReady().
void AiRenameReviewDialog::setThumbnailSource(ImageSource source)
{
    m_thumbnails = std::move(source);
    const QList<AiRenameReviewItem> &items = m_state->items();
    for (int i = 0; i < int(items.size()); ++i)
        m_rows[i]->setThumbnail(m_thumbnails(items[i].suggestion.originalPath, m_thumbnailSide));
}

void AiRenameReviewDialog::imageReady(const QString &path)
{
    // A picture may be reported before a source is set, and calling an empty std::function would
    // throw.
    if (!m_thumbnails)
        return;
    const QList<AiRenameReviewItem> &items = m_state->items();
    // The search goes on after a match, so items that share a path all get the picture.
    for (int i = 0; i < int(items.size()); ++i)
        if (items[i].suggestion.originalPath == path)
            m_rows[i]->setThumbnail(m_thumbnails(path, m_thumbnailSide));
}

void AiRenameReviewDialog::refresh()
{
    const QList<AiRenameReviewItem> &items = m_state->items();
    for (int i = 0; i < int(items.size()); ++i)
        m_rows[i]->setAccepted(items[i].accepted);
    showText(m_selected, m_state->selectedText());
    m_apply->setText(m_state->applyText());
    m_apply->setAccessibleName(m_state->applyText());
    // With nothing ticked there is nothing to apply.
    m_apply->setEnabled(m_state->acceptedCount() > 0);
    if (m_remember) {
        // setChecked() emits toggled when the value changes, which would send the state's own
        // value back to it as a choice of the user.
        const QSignalBlocker hold(m_remember);
        m_remember->setChecked(m_state->savePeopleMemory());
    }
}

// The window is a child of this dialog and deletes itself when closed, so the returned pointer is
// good only until then. A missing summary gives an empty text.
QDialog *AiRenameReviewDialog::openNarrative()
{
    auto *dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(tr("Photo Narrative"));
    dialog->setAccessibleName(tr("Photo Narrative"));
    auto *text = new QPlainTextEdit(m_state->run().narrativeSummary.value_or(QString()), dialog);
    text->setReadOnly(true);
    text->setAccessibleName(tr("Narrative"));
    text->setMinimumSize(600, 500);
    auto *buttons = new QDialogButtonBox(dialog);
    QPushButton *close = buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    close->setAccessibleName(tr("Close"));
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(dialog);
    layout->addWidget(text, 1);
    layout->addWidget(buttons);
    // open() shows the window modal to this dialog and returns at once, so narrativeOpened is sent
    // while the window is still up.
    dialog->open();
    Q_EMIT narrativeOpened(dialog);
    return dialog;
}

} // namespace tarvik
