#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvik {

class AiServerSettingsState;
class ApiKeyField;

// The settings' "where the photos go": the provider drop-down and, for a
// chat-completions server, its address, model (from the server's list or
// typed) and optional key. Shows AiServerSettingsState and hands every choice on.
class AiServerSettingsView : public QWidget
{
    Q_OBJECT
public:
    AiServerSettingsView(AiServerSettingsState *state, QWidget *parent = nullptr);

private:
    void refresh();

    AiServerSettingsState *m_state;
    QComboBox *m_provider = nullptr;
    QWidget *m_serverBox = nullptr;
    QLineEdit *m_url = nullptr;
    QLabel *m_urlNote = nullptr;
    QComboBox *m_model = nullptr;
    QPushButton *m_refresh = nullptr;
    QLabel *m_modelsNote = nullptr;
    ApiKeyField *m_key = nullptr;
};

} // namespace tarvik
