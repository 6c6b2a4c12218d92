#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tarvik {

class ApiKeyField;
class SettingsState;

// The program's one settings window. It shows SettingsState and hands every
// choice to it; each change is stored at once, so "Done" only closes.
class SettingsDialog : public QDialog
{
    Q_OBJECT
public:
    // Takes ownership of `state` and asks it whether a key is saved.
    explicit SettingsDialog(SettingsState *state, QWidget *parent = nullptr);

    SettingsState *state() const { return m_state; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Within the window it belongs to and the screen: a window shorter than the
    // dialog gets a shorter dialog, whose body scrolls.
    void fitIntoWindow();
    void buildAppearance(QVBoxLayout *body);
    void buildFileOptions(QVBoxLayout *body);
    void buildAi(QVBoxLayout *body);
    QCheckBox *addSwitch(QVBoxLayout *body, const QString &title, const QString &description,
                         int indent = 0);
    void refresh();

    SettingsState *m_state;
    QComboBox *m_theme = nullptr;
    QComboBox *m_thumbnailSize = nullptr;
    QCheckBox *m_prependDate = nullptr;
    QCheckBox *m_fileDateDrag = nullptr;
    QCheckBox *m_confirm = nullptr;
    QWidget *m_offsetRow = nullptr;
    QComboBox *m_offset = nullptr;
    QCheckBox *m_preserveModified = nullptr;
    QCheckBox *m_writeTitle = nullptr;
    ApiKeyField *m_key = nullptr;
    QLabel *m_modelLabel = nullptr;
    QComboBox *m_model = nullptr;
    QCheckBox *m_interactive = nullptr;
    QLabel *m_people = nullptr;
    QPushButton *m_clearPeople = nullptr;
};

} // namespace tarvik
