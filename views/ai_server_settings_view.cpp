/*
 * Edits where photos are sent: the provider and, for a local server, its address, model and key.
 * Edits go to the state as they are made, and its changed signal runs refresh(), which rewrites
 * everything but the address and the key text. The server fields sit in one box that is shown only
 * while the state is local. The constructor fills the view first and then, if local, asks for the
 * saved key and the model list.
 */
#include "views/ai_server_settings_view.h"

#include "screens/ai_server_settings_state.h"
#include "views/api_key_field.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvik {

namespace {

QLabel *note(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Notes can hold an address or a message, and plain text keeps characters such as < from being
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// An empty text hides the label, so it leaves no blank line.
void showNote(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
    label->setVisible(!text.isEmpty());
}

} // namespace

AiServerSettingsView::AiServerSettingsView(AiServerSettingsState *state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *providerRow = new QHBoxLayout;
    auto *providerLabel = new QLabel(tr("Send photos to"), this);
    m_provider = new QComboBox(this);
    m_provider->setAccessibleName(tr("Send photos to"));
    m_provider->setAccessibleDescription(tr("Send photos to"));
    for (const AiServerSettingsState::ProviderChoice &choice :
         AiServerSettingsState::providerChoices())
        m_provider->addItem(choice.label, choice.identifier);
    providerLabel->setBuddy(m_provider);
    providerRow->addWidget(providerLabel, 1);
    providerRow->addWidget(m_provider);
    layout->addLayout(providerRow);
    // Fires for the user's choice only, so the index set by refresh() does not come back as a new
    // provider.
    connect(m_provider, &QComboBox::activated, this, [this](int index) {
        m_state->setProvider(m_provider->itemData(index).toString());
    });

    m_serverBox = new QWidget(this);
    auto *form = new QFormLayout(m_serverBox);
    form->setContentsMargins(0, 0, 0, 0);
    m_url = new QLineEdit(m_serverBox);
    m_url->setAccessibleName(tr("Server address"));
    m_url->setPlaceholderText(QStringLiteral("http://127.0.0.1:11434/v1"));
    form->addRow(tr("Server address"), m_url);
    m_urlNote = note(m_serverBox);
    form->addRow(QString(), m_urlNote);
    // Stored as typed; the list is asked for once the address is complete.
    connect(m_url, &QLineEdit::textEdited, m_state, &AiServerSettingsState::setServerUrl);
    connect(m_url, &QLineEdit::editingFinished, m_state, &AiServerSettingsState::refreshModels);

    auto *modelRow = new QHBoxLayout;
    m_model = new QComboBox(m_serverBox);
    m_model->setEditable(true);
    // Enter in the field would otherwise add the typed name to the list; the entries come from the
    // state alone.
    m_model->setInsertPolicy(QComboBox::NoInsert);
    m_model->setAccessibleName(tr("Server model"));
    m_model->setAccessibleDescription(tr("Server model"));
    m_refresh = new QPushButton(tr("Refresh List"), m_serverBox);
    m_refresh->setAccessibleName(tr("Refresh the server's model list"));
    modelRow->addWidget(m_model, 1);
    modelRow->addWidget(m_refresh);
    form->addRow(tr("Model"), modelRow);
    m_modelsNote = note(m_serverBox);
    form->addRow(QString(), m_modelsNote);
    // Fires for typing and for picking alike. The comparison ignores outer spaces: with "abc"
    // stored, typing "abc " sends nothing.
    connect(m_model, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        if (text.trimmed() != m_state->serverModel())
            m_state->setServerModel(text);
    });
    connect(m_refresh, &QPushButton::clicked, m_state, &AiServerSettingsState::refreshModels);

    m_key = new ApiKeyField(m_serverBox);
    m_key->field()->setAccessibleName(tr("Server key (optional)"));
    m_key->field()->setPlaceholderText(tr("Key for the server (optional)"));
    form->addRow(tr("Key"), m_key);
    connect(m_key, &ApiKeyField::textEdited, m_state, &AiServerSettingsState::keyTextChanged);
    connect(m_key, &ApiKeyField::removeRequested, m_state, &AiServerSettingsState::removeKey);
    // The field is emptied once the state reports the removal, not at the request, so the typed
    // text stays until then.
    connect(m_state, &AiServerSettingsState::keyRemoved, m_key, &ApiKeyField::clear);
    layout->addWidget(m_serverBox);

    connect(m_state, &AiServerSettingsState::changed, this, &AiServerSettingsView::refresh);
    // setText() does not fire textEdited, so the address is not stored again. This is the one
    // place that writes the field; refresh() leaves it alone so that the cursor stays put while
    // the user types.
    m_url->setText(m_state->serverUrl());
    refresh();
    // The key and the list matter only for a local server, so nothing is asked for otherwise.
    if (m_state->local()) {
        m_state->checkKey();
        m_state->refreshModels();
    }
}

void AiServerSettingsView::refresh()
{
    m_provider->setCurrentIndex(m_state->providerChoiceIndex());
    m_serverBox->setVisible(m_state->local());
    const QString problem = m_state->urlProblem();
    // A problem with the address takes the place of the destination line.
    showNote(m_urlNote, problem.isEmpty() ? m_state->destinationLine() : problem);

    // Clearing and filling the list change the current text. With "b" stored and a list of "a" and
    // "b", the state would be given an empty name and then "a" before the right text is back.
    const QSignalBlocker hold(m_model);
    m_model->clear();
    m_model->addItems(m_state->models());
    // Set as text and not by index, so a model that the list lacks is still shown.
    m_model->setEditText(m_state->serverModel());
    showNote(m_modelsNote, m_state->modelsNote());
    m_key->showState(m_state->keySaved(), m_state->keyProblem());
}

} // namespace tarvik
