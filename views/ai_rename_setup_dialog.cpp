/*
 * Gathers the choices for a run, after a look for an API key. Three pages are built up front in
 * one stack, and refresh() shows the one that matches the state's view: a spinner, the key
 * instructions or the choices. User input goes straight to the state, and the state's changed
 * signal runs refresh(), which writes the values back with the widgets kept from reporting them as
 * new choices. The pages must be built before the first refresh(), and the key check starts last,
 * when the dialog is ready to hear its outcome.
 */
#include "views/ai_rename_setup_dialog.h"

#include "screens/ai_rename_setup_state.h"
#include "views/ai_dialog_parts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarvik {

using namespace AiDialogParts;

namespace {

// The role decides what a click does: a reject or accept button fires the box's own signal, while
// an action button needs a connection to its clicked signal.
QPushButton *button(QDialogButtonBox *box, const QString &text, QDialogButtonBox::ButtonRole role)
{
    QPushButton *b = box->addButton(text, role);
    b->setAccessibleName(text);
    return b;
}

// A switch with its subtitle under it; the subtitle is also what the switch says.
QCheckBox *addSwitch(QVBoxLayout *body, const QString &title, QLabel **subtitle, QWidget *parent)
{
    // The subtitle label is made empty and handed back through the pointer, so the caller must
    // give it its text. The "switch" property has to be set on the box itself, as it marks this
    // check box apart from plain ones.
    auto *check = new QCheckBox(title, parent);
    check->setProperty("switch", true);
    check->setAccessibleName(title);
    *subtitle = label(QString(), 12, parent, true);
    (*subtitle)->setIndent(24);
    body->addWidget(check);
    body->addWidget(*subtitle);
    return check;
}

} // namespace

// The state must not be null; it becomes a child of the dialog and is deleted with it.
AiRenameSetupDialog::AiRenameSetupDialog(AiRenameSetupState *state, QWidget *parent)
    : QDialog(parent), m_state(state)
{
    m_state->setParent(this);
    setModal(true);
    setAccessibleName(tr("AI Image Analysis"));
    m_pages = new QStackedWidget(this);
    // All three pages are needed from the start, since refresh() writes to the widgets of the
    // choices page whichever page is shown.
    m_testing = buildTesting();
    m_noKey = buildNoKey();
    m_choices = buildChoices();
    for (QWidget *page : {m_testing, m_noKey, m_choices})
        m_pages->addWidget(page);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    // Connected before checkApiKey(), so that a change is heard even if the check reports it
    // during the call. The refresh() in between shows the view the state has at the outset.
    connect(m_state, &AiRenameSetupState::changed, this, &AiRenameSetupDialog::refresh);
    refresh();
    m_state->checkApiKey();
}

QWidget *AiRenameSetupDialog::buildTesting()
{
    auto *page = new QWidget(this);
    page->setFixedHeight(100);
    auto *spinner = new QProgressBar(page);
    // A range of 0 to 0 makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    spinner->setAccessibleName(tr("Checking for an API key"));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    return page;
}

// Offers two ways out, and both reject the dialog: a run cannot start from this page.
QWidget *AiRenameSetupDialog::buildNoKey()
{
    auto *page = new QWidget(this);
    page->setFixedWidth(400);
    auto *layout = new QVBoxLayout(page);
    QLabel *intro = label(
        tr("AI Image Analysis requires an Anthropic API key.\n\nTo get started:"), 14, page);
    intro->setWordWrap(true);
    QLabel *steps = label(QString(), 14, page);
    // Rich text only for the line height; the text itself is escaped.
    steps->setTextFormat(Qt::RichText);
    // The text is escaped first and the line breaks are put in afterwards; the other way round the
    // tags would be escaped too and show as text. For example, "a<b" and "c" on two lines become
    // "a&lt;b<br>c".
    steps->setText(QStringLiteral("<div style=\"line-height:160%\">")
                   + AiRenameSetupState::stepsText().toHtmlEscaped().replace(
                       QLatin1Char('\n'), QLatin1String("<br>"))
                   + QStringLiteral("</div>"));
    // The plain text is given here so that a screen reader does not get the markup.
    steps->setAccessibleName(AiRenameSetupState::stepsText());
    steps->setWordWrap(true);
    steps->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QLabel *note = label(tr("Your key is stored locally on this machine."), 11, page, true);
    note->setWordWrap(true);
    layout->addWidget(intro);
    layout->addWidget(steps);
    layout->addWidget(note);

    auto *buttons = new QDialogButtonBox(page);
    button(buttons, tr("Cancel"), QDialogButtonBox::RejectRole);
    // An action button fires neither accepted nor rejected, which leaves room to tell the state
    // before the dialog closes.
    QPushButton *settings = button(buttons, tr("Open Settings"), QDialogButtonBox::ActionRole);
    settings->setIcon(QIcon::fromTheme(QStringLiteral("preferences-system")));
    settings->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(settings, &QPushButton::clicked, this, [this] {
        // The request is made before reject(), so whoever acts on the closed dialog can already
        // find it in the state.
        m_state->requestSettings();
        reject();
    });
    layout->addWidget(buttons);
    return page;
}

QComboBox *AiRenameSetupDialog::choice(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setAccessibleName(name);
    // Linux's bridge hears a drop-down by its current text; the description says what it is.
    combo->setAccessibleDescription(name);
    return combo;
}

// Builds the page with the choices, mostly without values: texts, ticks and selections come from
// refresh(). Widgets that refresh() needs are kept in members, the rest belong to the page.
QWidget *AiRenameSetupDialog::buildChoices()
{
    auto *page = new QWidget(this);
    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setSpacing(10);

    m_count = label(QString(), 17, content);
    m_estimate = label(QString(), 12, content, true);
    m_destination = label(QString(), 12, content, true);
    body->addWidget(m_count);
    body->addWidget(m_estimate);
    body->addWidget(m_destination);

    auto *budgetRow = new QHBoxLayout;
    QLabel *budgetLabel = label(tr("Budget for this run (US dollars, optional)"), 12, content);
    m_budget = new QLineEdit(content);
    m_budget->setAccessibleName(tr("Budget for this run (US dollars, optional)"));
    m_budget->setPlaceholderText(tr("No limit"));
    m_budget->setMaximumWidth(120);
    budgetLabel->setBuddy(m_budget);
    budgetRow->addWidget(budgetLabel);
    budgetRow->addWidget(m_budget);
    budgetRow->addStretch(1);
    body->addLayout(budgetRow);
    m_budgetProblem = label(QString(), 12, content, true);
    body->addWidget(m_budgetProblem);
    // The raw text goes to the state on each keystroke, and the state answers with budgetLine()
    // and canStart(). refresh() does not write to this field, so typing is not disturbed and no
    // loop arises.
    connect(m_budget, &QLineEdit::textChanged, m_state, &AiRenameSetupState::setBudgetText);

    auto *contextLabel = label(tr("Context (optional)"), 12, content);
    m_context = new QPlainTextEdit(content);
    m_context->setAccessibleName(tr("Context (optional)"));
    m_context->setPlaceholderText(AiRenameSetupState::contextHint());
    // Tab moves on to the next field instead of putting a tab in the text, so the keyboard can
    // leave the box.
    m_context->setTabChangesFocus(true);
    const int lineHeight = m_context->fontMetrics().lineSpacing();
    // Room for three lines and 14 pixels more: a line spacing of 17 gives a height of 65. Longer
    // text scrolls inside the box.
    m_context->setFixedHeight(3 * lineHeight + 14);
    contextLabel->setBuddy(m_context);
    body->addWidget(contextLabel);
    body->addWidget(m_context);
    // The signal carries no text, so the lambda reads it from the editor.
    connect(m_context, &QPlainTextEdit::textChanged, this,
            [this] { m_state->setContextText(m_context->toPlainText()); });

    auto *row = new QHBoxLayout;
    // Each entry carries its value as item data. The handlers below read the value from there, and
    // refresh() finds the entry by it, so labels can change without harm.
    m_batch = choice(tr("Batch size"), content);
    for (const AiRenameSetupState::Choice &c : AiRenameSetupState::batchChoices())
        m_batch->addItem(c.label, c.value);
    m_quality = choice(tr("Image quality"), content);
    for (const AiRenameSetupState::Choice &c : AiRenameSetupState::qualityChoices())
        m_quality->addItem(c.label, c.value);
    // The title is taken from the accessible name, so what is seen and what is read out stay the
    // same.
    for (QComboBox *combo : {m_batch, m_quality}) {
        auto *column = new QVBoxLayout;
        QLabel *title = label(combo->accessibleName(), 12, content);
        title->setBuddy(combo);
        column->addWidget(title);
        column->addWidget(combo);
        row->addLayout(column, 1);
    }
    body->addLayout(row);
    // activated fires for a choice of the user and not for setCurrentIndex(), so refresh() can set
    // the selection without a signal coming back.
    connect(m_batch, &QComboBox::activated, this,
            [this](int i) { m_state->setBatchSize(m_batch->itemData(i).toInt()); });
    connect(m_quality, &QComboBox::activated, this,
            [this](int i) { m_state->setMaxDimension(m_quality->itemData(i).toInt()); });

    // The row and m_serverModel below it take turns: refresh() shows the row for a service and the
    // plain label when the state is local.
    m_modelRow = new QWidget(content);
    auto *modelRow = new QHBoxLayout(m_modelRow);
    modelRow->setContentsMargins(0, 0, 0, 0);
    QLabel *modelLabel = label(tr("Model: "), 14, content);
    m_model = choice(tr("Model"), content);
    m_model->setFrame(false);
    m_model->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const AiRenameSetupState::ModelChoice &c : AiRenameSetupState::modelChoices())
        m_model->addItem(c.label, c.identifier);
    modelLabel->setBuddy(m_model);
    // Adding the label and the drop-down to this layout makes them children of m_modelRow, so
    // hiding the row hides both.
    modelRow->addWidget(modelLabel);
    modelRow->addWidget(m_model);
    modelRow->addStretch(1);
    body->addWidget(m_modelRow);
    m_serverModel = label(QString(), 14, content);
    body->addWidget(m_serverModel);
    connect(m_model, &QComboBox::activated, this,
            [this](int i) { m_state->setModel(m_model->itemData(i).toString()); });

    // This subtitle is kept in a member because its text comes from the state and may change;
    // those of the next two switches are fixed and set right here.
    m_names = addSwitch(body, tr("Human-readable names"), &m_namesSubtitle, content);
    connect(m_names, &QCheckBox::toggled, m_state, &AiRenameSetupState::setHumanReadableNames);
    QLabel *interactiveSubtitle = nullptr;
    m_interactive = addSwitch(body, tr("Ask me to identify people"), &interactiveSubtitle, content);
    showText(interactiveSubtitle, tr("Pauses to ask who's in the photo when the AI isn't sure"));
    m_interactive->setAccessibleDescription(interactiveSubtitle->text());
    connect(m_interactive, &QCheckBox::toggled, m_state, &AiRenameSetupState::setInteractiveMode);
    QLabel *againSubtitle = nullptr;
    m_analyseAgain = addSwitch(body, tr("Analyse again"), &againSubtitle, content);
    showText(againSubtitle, tr("Sends every photo, also those analysed before with the same "
                               "choices"));
    m_analyseAgain->setAccessibleDescription(againSubtitle->text());
    connect(m_analyseAgain, &QCheckBox::toggled, m_state, &AiRenameSetupState::setAnalyseAgain);

    m_people = label(QString(), 12, content);
    m_people->setForegroundRole(QPalette::Link);
    body->addWidget(m_people);
    body->addStretch(1);

    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setFixedWidth(500);
    // Measured after the content is complete. The page asks for the content's height and 4 pixels
    // more, but at most 520: a hint of 380 gives 384, one of 700 gives 520 and the rest scrolls.
    scroll->setMinimumHeight(qMin(content->sizeHint().height() + 4, 520));

    auto *buttons = new QDialogButtonBox(page);
    button(buttons, tr("Cancel"), QDialogButtonBox::RejectRole);
    m_start = button(buttons, tr("Start Analysis"), QDialogButtonBox::AcceptRole);
    m_start->setIcon(sparkles(this));
    m_start->setProperty("filled", true);
    m_start->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Accepting takes no further test here; refresh() keeps the button disabled while canStart()
    // is false.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);
    return page;
}

// Brings the whole dialog in line with the state, hidden pages included. The budget and context
// fields are left out, as they hold what the user is typing and writing to them would move the
// cursor.
void AiRenameSetupDialog::refresh()
{
    const AiRenameSetupState::View view = m_state->view();
    switch (view) {
    case AiRenameSetupState::View::Testing:
        setWindowTitle(QString()); // only the spinner while the key is looked up
        m_pages->setCurrentWidget(m_testing);
        break;
    case AiRenameSetupState::View::NoKey:
        setWindowTitle(tr("API Key Required"));
        m_pages->setCurrentWidget(m_noKey);
        break;
    case AiRenameSetupState::View::KeyPresent:
        setWindowTitle(tr("AI Image Analysis"));
        m_pages->setCurrentWidget(m_choices);
        break;
    }
    // The title is empty during the key check, and a screen reader still needs a name for the
    // dialog.
    setAccessibleName(windowTitle().isEmpty() ? tr("AI Image Analysis") : windowTitle());
    // Only the page shown takes room.
    for (QWidget *page : {m_testing, m_noKey, m_choices})
        page->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // A stacked widget takes the largest size hint of its pages, but counts an ignored one as
    // zero. So all pages are set to ignored first, and the current one gets its size back before
    // adjustSize() measures the dialog.
    m_pages->currentWidget()->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    adjustSize();

    // Choices set here are not the user's: `activated` stays silent, `toggled` is held.
    // (A screen reader's "toggle" changes a switch without a click.)
    const QSignalBlocker holdNames(m_names);
    const QSignalBlocker holdInteractive(m_interactive);
    const QSignalBlocker holdAgain(m_analyseAgain);
    showText(m_count, m_state->countLine());
    showText(m_estimate, m_state->estimateLine());
    showText(m_destination, m_state->destinationLine());
    const QString budgetProblem = m_state->budgetLine();
    showText(m_budgetProblem, budgetProblem);
    // An empty label would still take a line in the layout, so it is hidden when there is no
    // problem to tell.
    m_budgetProblem->setVisible(!budgetProblem.isEmpty());
    m_start->setEnabled(m_state->canStart());
    m_analyseAgain->setChecked(m_state->analyseAgain());
    m_modelRow->setVisible(!m_state->local());
    m_serverModel->setVisible(m_state->local());
    showText(m_serverModel, tr("Model: ") + m_state->serverModel());
    // findData() gives -1 for a value that no entry carries, and the drop-down then shows no
    // selection; the state's value is left as it is.
    m_batch->setCurrentIndex(m_batch->findData(m_state->batchSize()));
    m_quality->setCurrentIndex(m_quality->findData(m_state->maxDimension()));
    m_model->setCurrentIndex(m_state->modelChoiceIndex());
    m_names->setChecked(m_state->humanReadableNames());
    showText(m_namesSubtitle, m_state->namesSubtitle());
    // The subtitle depends on the state, so the description is renewed along with it.
    m_names->setAccessibleDescription(m_state->namesSubtitle());
    m_interactive->setChecked(m_state->interactiveMode());
    const QString people = m_state->peopleLine();
    showText(m_people, people);
    m_people->setVisible(!people.isEmpty());
}

} // namespace tarvik
