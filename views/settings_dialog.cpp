/*
 * Presents the settings held by a SettingsState and sends each user choice back to it. The three
 * build functions create the controls and connect them to the state's setters; they fill in no
 * current values. Those come from refresh(), which copies the whole state into the controls and
 * runs once at the end of construction, then after each change the state, the server settings or
 * the two notifiers announce. Data thus runs in a circle, from control to state to refresh(), and
 * refresh() must not set off the setters again.
 */
#include "views/settings_dialog.h"

#include "app/app_notifiers.h"
#include "app/app_theme.h"
#include "screens/ai_server_settings_state.h"
#include "screens/settings_state.h"
#include "views/ai_server_settings_view.h"
#include "views/api_key_field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvik {

namespace {

// Sizes are logical pixels, as the design gives them.
QLabel *textLabel(const QString &text, int pixelSize, QWidget *parent, bool muted = false)
{
    auto *label = new QLabel(text, parent);
    // Without this Qt guesses the format, and a text that looks like markup would be rendered as
    // such.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    if (muted)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

void addDivider(QVBoxLayout *body)
{
    // Has no parent yet; the layout gives it one, as the body layout already belongs to a widget.
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    body->addWidget(line);
}

QComboBox *compactChoice(const QString &name, QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setAccessibleName(name);
    // Linux's accessibility bridge gives a drop-down's current text as its name
    // and the label only as a relation; the description keeps what it is for.
    combo->setAccessibleDescription(name);
    // The entries are added later, so the width follows them instead of being fixed at first show.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

// A label and its drop-down on one line.
QHBoxLayout *choiceRow(QLabel *label, QComboBox *combo)
{
    auto *row = new QHBoxLayout;
    row->addWidget(label, 1);
    row->addWidget(combo);
    label->setBuddy(combo);
    return row;
}

} // namespace

// Takes ownership of `state`, which must be on the heap and not be deleted by the caller as well.
// The controls are built before the signals are connected and before refresh() runs, since
// refresh() uses all of them without null checks.
SettingsDialog::SettingsDialog(SettingsState *state, QWidget *parent)
    : QDialog(parent), m_state(state)
{
    m_state->setParent(this);
    setWindowTitle(tr("Settings"));
    setAccessibleName(tr("Settings"));
    setModal(true);
    setFixedWidth(450);
    resize(450, 640);

    auto *content = new QWidget;
    auto *body = new QVBoxLayout(content);
    body->setSpacing(10);
    buildAppearance(body);
    addDivider(body);
    buildFileOptions(body);
    addDivider(body);
    buildAi(body);
    body->addStretch(1);

    auto *scroll = new QScrollArea(this);
    // The content takes the width of the viewport, so the wrapped texts break there and no
    // horizontal bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area becomes the owner of the content widget, which was created without a parent.
    scroll->setWidget(content);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *done = buttons->addButton(tr("Done"), QDialogButtonBox::AcceptRole);
    done->setAccessibleName(tr("Done"));
    done->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addWidget(buttons);

    connect(m_state, &SettingsState::changed, this, &SettingsDialog::refresh);
    // Needs m_key, which buildAi() has created by now. A plain refresh() does not empty the field,
    // only this signal does.
    connect(m_state, &SettingsState::apiKeyRemoved, m_key, &ApiKeyField::clear);
    // The theme and the thumbnail size have notifiers of their own, so a change announced there
    // updates the drop-downs as well.
    themeNotifier().addListener(this, [this](const AppThemeMode &) { refresh(); });
    thumbnailScaleNotifier().addListener(this, [this](const qint64 &) { refresh(); });
    refresh();
    // Comes last, with the connections in place, so a change it makes the state announce reaches
    // refresh().
    m_state->checkApiKey();
}

// Fits the dialog again at each show, because the screen or the owner window may have changed
// since the last one.
void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    fitIntoWindow();
}

// Picks the height and position that keep the dialog inside both the screen and the owner window.
// With bounds 700 high and a frame of 30, the room is 700 - 30 - 24 = 646 and the height is the
// preferred 640. With bounds 500 high the room is 446 and the dialog shrinks to that, unless its
// minimum height is larger; the scroll area takes up the loss.
void SettingsDialog::fitIntoWindow()
{
    constexpr int margin = 12;
    constexpr int preferredHeight = 640;
    QRect bounds = screen() ? screen()->availableGeometry() : QRect();
    // Only the part of the owner that lies on the screen counts. If the two do not overlap, the
    // intersection is invalid and the dialog keeps its size and place.
    if (const QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr)
        bounds = bounds.isValid() ? bounds.intersected(owner->frameGeometry())
                                  : owner->frameGeometry();
    if (!bounds.isValid())
        return;
    // The frame the window manager adds is outside geometry() but inside the bounds.
    const int frame = frameGeometry().height() - geometry().height();
    const int room = bounds.height() - frame - 2 * margin;
    const int height = std::max(minimumSizeHint().height(), std::min(preferredHeight, room));
    resize(width(), height);
    // Read after the resize, so the centring uses the new height.
    const QRect outer = frameGeometry();
    // When the dialog is larger than the bounds the difference is negative; 0 then pins it to the
    // left or top edge, so the title bar stays in view. move() places the frame, which is why the
    // outer size is used.
    const int x = bounds.left() + std::max(0, (bounds.width() - outer.width()) / 2);
    const int y = bounds.top() + std::max(0, (bounds.height() - outer.height()) / 2);
    move(x, y);
}

void SettingsDialog::buildAppearance(QVBoxLayout *body)
{
    m_theme = compactChoice(tr("Theme"), this);
    const QMap<AppThemeMode, QString> names = AppTheme::themeNames();
    // Each entry carries its mode as an int. The handler and refresh() both go by that value, so
    // the order of the entries can change freely.
    for (AppThemeMode mode : AppThemeModes::all())
        m_theme->addItem(names.value(mode), QVariant::fromValue(int(mode)));
    body->addLayout(choiceRow(new QLabel(tr("Theme"), this), m_theme));
    connect(m_theme, &QComboBox::activated, this, [this](int index) {
        m_state->setTheme(AppThemeMode(m_theme->itemData(index).toInt()));
    });

    m_thumbnailSize = compactChoice(tr("Thumbnail size"), this);
    const QStringList sizes{tr("Small"), tr("Medium"), tr("Large"), tr("Extra Large")};
    // The stored scale is the position plus one: Small is 1 and Extra Large is 4. refresh() finds
    // the entry by this number.
    for (int i = 0; i < sizes.size(); ++i)
        m_thumbnailSize->addItem(sizes[i], qint64(i + 1));
    body->addLayout(choiceRow(new QLabel(tr("Thumbnail size"), this), m_thumbnailSize));
    connect(m_thumbnailSize, &QComboBox::activated, this, [this](int index) {
        m_state->setThumbnailScale(m_thumbnailSize->itemData(index).toLongLong());
    });
}

// Builds a check box with its description below and returns the check box. Both sit in a box of
// their own, which is the check box's parent; refresh() relies on that to grey out the two
// together through parentWidget(), so nothing else should go into the box. `indent` sets a switch
// under the one it depends on.
QCheckBox *SettingsDialog::addSwitch(QVBoxLayout *body, const QString &title,
                                     const QString &description, int indent)
{
    auto *box = new QWidget(this);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(indent, 0, 0, 0);
    layout->setSpacing(2);
    // "&" marks a shortcut letter in a button's text; these titles mean it literally.
    auto *check = new QCheckBox(QString(title).replace(QLatin1Char('&'), QLatin1String("&&")), box);
    // Given the title as written, since the doubled "&" is only for the visible text.
    check->setAccessibleName(title);
    check->setAccessibleDescription(description);
    layout->addWidget(check);
    layout->addWidget(textLabel(description, 12, box, true));
    body->addWidget(box);
    return check;
}

// Adds the switches for file handling. The confirmation switch and the offset row are indented by
// 24 because they only matter while file-to-file drag is on; refresh() enables and disables them
// with it.
void SettingsDialog::buildFileOptions(QVBoxLayout *body)
{
    m_prependDate = addSwitch(
        body, tr("Prepend date to filename"),
        tr("When applying a date, add the date prefix to the beginning of the filename "
           "(e.g. \"2011-03-13 - Photo.jpg\")"));
    // Connected straight to the setter, so each toggle reaches the state at once; there is no
    // separate apply step, and "Done" only closes the dialog.
    connect(m_prependDate, &QCheckBox::toggled, m_state, &SettingsState::setPrependDate);
    addDivider(body);

    m_fileDateDrag = addSwitch(
        body, tr("File-to-file date drag"),
        tr("Drag one file onto another to give the target file the source file's created "
           "and modified dates; a JPEG target's EXIF dates get the source's created date."));
    connect(m_fileDateDrag, &QCheckBox::toggled, m_state, &SettingsState::setFileDateDragEnabled);
    m_confirm = addSwitch(
        body, tr("Confirm before applying"),
        tr("Show a confirmation dialog before copying dates from one file to another."), 24);
    connect(m_confirm, &QCheckBox::toggled, m_state, &SettingsState::setFileDateDragConfirm);

    // A widget rather than a bare layout, so that refresh() can enable or disable title,
    // description and drop-down in one call.
    m_offsetRow = new QWidget(this);
    auto *offsetLayout = new QHBoxLayout(m_offsetRow);
    offsetLayout->setContentsMargins(24, 0, 0, 0);
    auto *offsetText = new QVBoxLayout;
    offsetText->setSpacing(2);
    auto *offsetTitle = new QLabel(tr("Offset target date"), m_offsetRow);
    offsetText->addWidget(offsetTitle);
    offsetText->addWidget(
        textLabel(tr("Shift the target file's date relative to the source."), 12, m_offsetRow,
                  true));
    offsetLayout->addLayout(offsetText, 1);
    m_offset = compactChoice(tr("Offset target date"), m_offsetRow);
    // The handler reads the seconds from the entry, but refresh() selects by position through
    // offsetChoiceIndex(). The entries must therefore stay in the order of offsetChoices().
    for (const SettingsState::OffsetChoice &choice : SettingsState::offsetChoices())
        m_offset->addItem(choice.label, choice.seconds);
    offsetTitle->setBuddy(m_offset);
    offsetLayout->addWidget(m_offset, 0, Qt::AlignVCenter);
    body->addWidget(m_offsetRow);
    connect(m_offset, &QComboBox::activated, this, [this](int index) {
        m_state->setFileDateDragOffsetSeconds(m_offset->itemData(index).toLongLong());
    });
    addDivider(body);

    m_preserveModified = addSwitch(
        body, tr("Preserve modified date on location changes"),
        tr("When writing GPS data, restore the file's original modified date so it reflects "
           "when the photo was taken, not when it was geo-tagged."));
    connect(m_preserveModified, &QCheckBox::toggled, m_state,
            &SettingsState::setLocationPreserveModified);
    addDivider(body);

    m_writeTitle = addSwitch(
        body, tr("Write title & caption to image metadata"),
        tr("When renaming (manually or via AI), write the name into IPTC/XMP title and "
           "description fields so the context travels with the file."));
    connect(m_writeTitle, &QCheckBox::toggled, m_state, &SettingsState::setWriteExifTitleCaption);
}

// Adds the analysis settings: the server view, the key field, the model choice, the switch for
// asking about people and the remembered people. The key field and the model row apply only to the
// hosted service and are hidden by refresh() for a local server.
void SettingsDialog::buildAi(QVBoxLayout *body)
{
    QLabel *heading = textLabel(tr("AI Image Analysis"), 17, this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    body->addWidget(heading);
    body->addWidget(new AiServerSettingsView(m_state->server(), this));
    // The server state has a signal of its own; without this connection, switching between hosted
    // and local would leave the key and model controls as they were.
    connect(m_state->server(), &AiServerSettingsState::changed, this, &SettingsDialog::refresh);

    m_key = new ApiKeyField(this);
    body->addWidget(m_key);
    // The field passes on what is typed and what is to be removed; the state acts on it and
    // refresh() shows the outcome.
    connect(m_key, &ApiKeyField::textEdited, m_state, &SettingsState::apiKeyTextChanged);
    connect(m_key, &ApiKeyField::removeRequested, m_state, &SettingsState::removeApiKey);

    // Starts empty; refresh() writes the current model into it.
    m_modelLabel = textLabel(QString(), 12, this);
    m_model = compactChoice(tr("Model"), this);
    // As with the offsets, the handler uses the stored identifier and refresh() the position, so
    // the order must match modelChoices().
    for (const SettingsState::ModelChoice &choice : SettingsState::modelChoices())
        m_model->addItem(choice.label, choice.identifier);
    body->addLayout(choiceRow(m_modelLabel, m_model));
    connect(m_model, &QComboBox::activated, this, [this](int index) {
        m_state->setModel(m_model->itemData(index).toString());
    });

    m_interactive = addSwitch(
        body, tr("Ask me to identify people"),
        tr("During AI analysis, pause to ask who's in the photo when the AI isn't sure."));
    connect(m_interactive, &QCheckBox::toggled, m_state, &SettingsState::setInteractiveMode);

    auto *peopleRow = new QHBoxLayout;
    auto *peopleText = new QVBoxLayout;
    peopleText->setSpacing(2);
    m_people = new QLabel(this);
    peopleText->addWidget(m_people);
    peopleText->addWidget(
        textLabel(tr("Names and descriptions remembered across AI analysis runs."), 12, this,
                  true));
    peopleRow->addLayout(peopleText, 1);
    m_clearPeople = new QPushButton(tr("Clear"), this);
    m_clearPeople->setAccessibleName(tr("Clear people memory"));
    peopleRow->addWidget(m_clearPeople, 0, Qt::AlignVCenter);
    body->addLayout(peopleRow);
    connect(m_clearPeople, &QPushButton::clicked, m_state, &SettingsState::clearPeople);
}

// Copies the state into every control and never the other way. It may be called at any time after
// construction has built the controls, and repeated calls with an unchanged state do no harm. The
// signal blockers last until the function returns, so they cover each setChecked() below.
void SettingsDialog::refresh()
{
    // Choices set here are not the user's: `activated` stays silent, `toggled` is held.
    // (A screen reader's "toggle" changes a switch without a click.)
    const QSignalBlocker holdPrepend(m_prependDate);
    const QSignalBlocker holdDrag(m_fileDateDrag);
    const QSignalBlocker holdConfirm(m_confirm);
    const QSignalBlocker holdPreserve(m_preserveModified);
    const QSignalBlocker holdTitle(m_writeTitle);
    const QSignalBlocker holdInteractive(m_interactive);
    // findData() gives -1 for a value without an entry, which leaves the drop-down with nothing
    // selected.
    m_theme->setCurrentIndex(m_theme->findData(int(m_state->theme())));
    m_thumbnailSize->setCurrentIndex(m_thumbnailSize->findData(m_state->thumbnailScale()));

    m_prependDate->setChecked(m_state->prependDate());
    // With drag off, the confirmation and offset controls still show their saved values but cannot
    // be changed.
    const bool dragOn = m_state->fileDateDragEnabled();
    m_fileDateDrag->setChecked(dragOn);
    m_confirm->setChecked(m_state->fileDateDragConfirm());
    m_confirm->parentWidget()->setEnabled(dragOn); // the switch and its line
    m_offset->setCurrentIndex(m_state->offsetChoiceIndex());
    m_offsetRow->setEnabled(dragOn);
    m_preserveModified->setChecked(m_state->locationPreserveModified());
    m_writeTitle->setChecked(m_state->writeExifTitleCaption());

    m_key->showState(m_state->apiKeySaved(), m_state->apiKeyProblem());
    // The hosted service's key and models mean nothing for the user's own server.
    const bool hosted = !m_state->server()->local();
    for (QWidget *widget : {static_cast<QWidget *>(m_key), static_cast<QWidget *>(m_modelLabel),
                            static_cast<QWidget *>(m_model)})
        widget->setVisible(hosted);

    const QString modelText = tr("Model: ") + SettingsState::modelDisplayName(m_state->model());
    m_modelLabel->setText(modelText);
    m_modelLabel->setAccessibleName(modelText);
    m_model->setCurrentIndex(m_state->modelChoiceIndex());
    m_interactive->setChecked(m_state->interactiveMode());

    const int people = m_state->peopleCount();
    // %n is replaced by the count, which also lets a translation choose the right plural form.
    const QString peopleText = tr("People memory: %n people", "", people);
    m_people->setText(peopleText);
    m_people->setAccessibleName(peopleText);
    // With nobody remembered there is nothing to clear.
    m_clearPeople->setEnabled(people >= 1);
}

} // namespace tarvik
