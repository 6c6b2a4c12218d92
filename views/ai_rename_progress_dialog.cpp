/*
 * Shows a running job in a dialog of two pages: a normal one with bar, thumbnail and results list,
 * and a question page swapped in while the state awaits input. The constructor builds both and
 * connects the state's changed signal to refresh(), which brings the widgets up to date;
 * processing starts at the first show. Pictures come from two callbacks, and imageReady() asks
 * them again when a picture on display has arrived. Escape and the window's close work only once
 * the state is complete, and then end the dialog as accepted.
 */
#include "views/ai_rename_progress_dialog.h"

#include "screens/ai_rename_progress_state.h"
#include "views/ai_dialog_parts.h"
#include "views/ai_identification_view.h"
#include "views/busy_spinner.h"
#include "views/picture_box.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarvik {

using namespace AiDialogParts;

namespace {

// One line of the results: an icon, a title and, for suggestions, a subtitle.
QWidget *resultLine(const QIcon &icon, const QString &title, const QString &subtitle)
{
    // Made without a parent: setItemWidget() hands the line to the list, which owns it from then
    // on.
    auto *line = new QWidget;
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *iconLabel = new QLabel(line);
    iconLabel->setPixmap(icon.pixmap(18, 18));
    layout->addWidget(iconLabel, 0, Qt::AlignVCenter);
    auto *text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(label(title, 12, line));
    if (!subtitle.isEmpty())
        text->addWidget(label(subtitle, 11, line, true));
    layout->addLayout(text, 1);
    return line;
}

} // namespace

AiRenameProgressDialog::AiRenameProgressDialog(AiRenameProgressState *state, QWidget *parent)
    : QDialog(parent), m_state(state)
{
    // The dialog becomes the state's owner and destroys it with its other children, so the caller
    // must not use the pointer past the dialog's life.
    m_state->setParent(this);
    setModal(true);
    setWindowTitle(tr("AI Image Analysis"));
    setAccessibleName(tr("AI Image Analysis"));
    m_pages = new QStackedWidget(this);
    // Both pages must exist before refresh() runs below, as it uses their widgets without a null
    // check.
    m_normal = buildNormal();
    m_identification = new AiIdentificationView(m_state, this);
    m_pages->addWidget(m_normal);
    m_pages->addWidget(m_identification);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    connect(m_state, &AiRenameProgressState::changed, this, &AiRenameProgressDialog::refresh);
    connect(m_state, &AiRenameProgressState::questionAsked, m_identification,
            &AiIdentificationView::ask);
    refresh();
}

QWidget *AiRenameProgressDialog::buildNormal()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(page);
    icon->setPixmap(sparkles(this).pixmap(20, 20));
    titleRow->addWidget(icon);
    titleRow->addWidget(label(tr("AI Image Analysis"), 17, page), 1);
    m_cost = label(QString(), 12, page, true);
    titleRow->addWidget(m_cost);
    layout->addLayout(titleRow);

    auto *content = new QWidget(page);
    content->setFixedSize(550, 400);
    auto *body = new QVBoxLayout(content);
    body->setContentsMargins(0, 0, 0, 0);
    m_bar = new QProgressBar(content);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(tr("Progress"));
    body->addWidget(m_bar);

    auto *statusRow = new QHBoxLayout;
    m_spinner = new BusySpinner(14, 2, content);
    statusRow->addWidget(m_spinner);
    m_status = label(QString(), 12, content);
    statusRow->addWidget(m_status, 1);
    body->addLayout(statusRow);

    m_imageRow = new QWidget(content);
    m_imageRow->setFixedHeight(120);
    auto *imageLayout = new QHBoxLayout(m_imageRow);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    m_thumbnail = new PictureBox(PictureBox::Fit::Cover, 8, 32, m_imageRow);
    m_thumbnail->setFixedSize(120, 120);
    imageLayout->addWidget(m_thumbnail);
    m_fileName = label(QString(), 13, m_imageRow);
    imageLayout->addWidget(m_fileName, 1);
    body->addWidget(m_imageRow);
    body->addWidget(divider(content));

    m_results = new QListWidget(content);
    m_results->setAccessibleName(tr("Results"));
    m_results->setSelectionMode(QAbstractItemView::NoSelection);
    m_results->setFrameShape(QFrame::NoFrame);
    m_results->setFocusPolicy(Qt::NoFocus); // a record to read, not a choice to make
    body->addWidget(m_results, 1);
    layout->addWidget(content);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Pause and review start without captions; refresh() sets them, as they change with the state.
    m_pause = new QPushButton(page);
    m_cancel = new QPushButton(tr("Cancel"), page);
    m_cancel->setAccessibleName(tr("Cancel"));
    m_review = new QPushButton(page);
    m_review->setProperty("filled", true);
    for (QPushButton *b : {m_pause, m_cancel, m_review}) {
        // With auto-default off, Return presses none of them until refresh() makes the review
        // button the default at the end of the run.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(m_pause, &QPushButton::clicked, m_state, &AiRenameProgressState::togglePause);
    // Cancel only tells the state. The dialog stays open until the state is complete, when the
    // review button takes the place of the other two.
    connect(m_cancel, &QPushButton::clicked, m_state, &AiRenameProgressState::cancel);
    connect(m_review, &QPushButton::clicked, this, &QDialog::accept);
    return page;
}

void AiRenameProgressDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown more than once, but the run starts only once. Starting here and not in
    // the constructor means the signals are connected and the window is being shown when the first
    // changes arrive. The flag is set before the call, so a show event during it starts no second
    // run.
    if (!m_started) {
        m_started = true;
        m_state->startProcessing();
    }
}

// While the run goes on, Escape and the window's close would leave it running
// unseen; once it is over they close the dialog as its one button does.
void AiRenameProgressDialog::reject()
{
    if (m_state->complete())
        accept();
}

void AiRenameProgressDialog::closeEvent(QCloseEvent *event)
{
    if (!m_state->complete()) {
        event->ignore();
        return;
    }
    event->accept();
    // Ends with the accepted result, so the caller sees the same outcome as after the review
    // button.
    accept();
}

void AiRenameProgressDialog::refresh()
{
    const AiRenameProgressState &s = *m_state;
    showText(m_cost, s.costText());
    m_bar->setValue(int(s.fraction() * 1000));
    m_spinner->setVisible(s.busy() && !s.complete());
    showText(m_status, s.statusText());
    m_imageRow->setVisible(s.currentImagePath().has_value());
    showText(m_fileName, s.currentFileName().value_or(QString()));
    addResults();

    m_pause->setVisible(!s.complete());
    m_pause->setText(s.pauseText());
    m_pause->setAccessibleName(s.pauseText());
    m_cancel->setVisible(!s.complete());
    m_review->setVisible(s.complete());
    m_review->setText(s.reviewText());
    m_review->setAccessibleName(s.reviewText());
    if (s.complete())
        m_review->setDefault(true);

    m_identification->refresh();
    const bool asking = s.awaitingInput();
    // Page and geometry change only when the asking state flips; doing this on each update would
    // undo a move or resize made by the user.
    if (asking != m_wasAsking) {
        m_wasAsking = asking;
        m_pages->setCurrentWidget(asking ? m_identification : m_normal);
        // A stacked widget's size hint covers the largest of its pages. The Ignored policy takes a
        // page out of that sum, so both are set to it and the current one is then restored;
        // otherwise adjustSize() could not shrink back to the normal page.
        for (QWidget *page : {m_normal, static_cast<QWidget *>(m_identification)})
            page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        m_pages->currentWidget()->setSizePolicy(QSizePolicy::Preferred,
                                                QSizePolicy::Preferred);
        // The larger view takes most of the screen's height; either view is kept
        // on the screen, also where no window manager places dialogs.
        const QScreen *screen =
            this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        // On the fallback area of 1024 by 768 the question view gets 750 by 729, as 729.6 is cut
        // to a whole number. The normal view takes the size its content asks for.
        if (asking)
            resize(qMin(750, room.width()), int(room.height() * 0.95));
        else
            adjustSize();
        QRect frame(pos(), size());
        frame.moveCenter(room.center());
        move(frame.topLeft());
    }
    showImages();
}

void AiRenameProgressDialog::addResults()
{
    // The two counters say how many entries already have a row, so each call adds only the new
    // ones. This relies on the state's lists growing only at their end.
    const QList<AiRenameSuggestion> &suggestions = m_state->suggestions();
    for (; m_shownSuggestions < suggestions.size(); ++m_shownSuggestions) {
        const AiRenameSuggestion &s = suggestions[m_shownSuggestions];
        // Suggestions first, errors after them, each in order of arrival.
        auto *item = new QListWidgetItem;
        // The item itself has no text, as the widget set on it shows the line, so a screen reader
        // gets the words through this role.
        item->setData(Qt::AccessibleTextRole, s.filename + QStringLiteral(", ") + s.originalName);
        // With two suggestions and one error shown, the third suggestion goes in at row 2 and
        // pushes the error to row 3. The item must be in the list before setItemWidget() is called
        // for it.
        m_results->insertItem(m_shownSuggestions, item);
        QWidget *line = resultLine(icon(Glyph::Check, green(), 18), s.filename, s.originalName);
        // The list does not size a row by its widget, so the line's own size is passed on through
        // the item.
        item->setSizeHint(line->sizeHint());
        m_results->setItemWidget(item, line);
    }
    const QStringList &errors = m_state->errors();
    for (; m_shownErrors < errors.size(); ++m_shownErrors) {
        // Giving the list as parent appends the item, which keeps errors below the suggestions.
        auto *item = new QListWidgetItem(m_results);
        item->setData(Qt::AccessibleTextRole, errors[m_shownErrors]);
        QWidget *line = resultLine(icon(Glyph::Error, red(), 18), errors[m_shownErrors], {});
        item->setSizeHint(line->sizeHint());
        m_results->setItemWidget(item, line);
    }
}

void AiRenameProgressDialog::showImages()
{
    const std::optional<QString> &current = m_state->currentImagePath();
    // With no current path or no callback set, the box is given a null image in place of the last
    // picture.
    m_thumbnail->setImage(current && m_thumbnails ? m_thumbnails(*current) : QImage());
    const std::optional<QString> &question = m_state->questionImagePath();
    // The photo is asked for only while an answer is awaited, so none is requested for a page that
    // is not in use.
    m_identification->photo()->setImage(question && m_photos && m_state->awaitingInput()
                                            ? m_photos(*question)
                                            : QImage());
}

void AiRenameProgressDialog::imageReady(const QString &path)
{
    // An empty optional equals no path, so news of a picture that is no longer on display is
    // dropped. A match asks the callbacks again, as only the path is passed here and not the
    // image.
    if (m_state->currentImagePath() == path || m_state->questionImagePath() == path)
        showImages();
}

} // namespace tarvik
