#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace tarvik {

class AiRenameSetupState;

// The first dialog of an AI run. It shows AiRenameSetupState (a spinner while the
// key is checked, then the key instructions or the choices) and hands every
// choice to it. Accepted after "Start Analysis"; the result is the state's.
class AiRenameSetupDialog : public QDialog
{
    Q_OBJECT
public:
    // Takes ownership of `state` and starts its key check.
    explicit AiRenameSetupDialog(AiRenameSetupState *state, QWidget *parent = nullptr);

    AiRenameSetupState *state() const { return m_state; }

private:
    QWidget *buildTesting();
    QWidget *buildNoKey();
    QWidget *buildChoices();
    QComboBox *choice(const QString &name, QWidget *parent);
    void refresh();

    AiRenameSetupState *m_state;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_testing = nullptr;
    QWidget *m_noKey = nullptr;
    QWidget *m_choices = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_estimate = nullptr;
    QLabel *m_destination = nullptr;
    QLineEdit *m_budget = nullptr;
    QLabel *m_budgetProblem = nullptr;
    QCheckBox *m_analyseAgain = nullptr;
    QWidget *m_modelRow = nullptr;
    QLabel *m_serverModel = nullptr;
    QPushButton *m_start = nullptr;
    QPlainTextEdit *m_context = nullptr;
    QComboBox *m_batch = nullptr;
    QComboBox *m_quality = nullptr;
    QComboBox *m_model = nullptr;
    QCheckBox *m_names = nullptr;
    QLabel *m_namesSubtitle = nullptr;
    QCheckBox *m_interactive = nullptr;
    QLabel *m_people = nullptr;
};

} // namespace tarvik
