#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tarvik {

class AiRenameProgressState;
class PictureBox;

// The progress dialog's larger view while the run asks who is in a photo: the
// photo, the model's guess and the answer field, with Submit, Skip, Pause and
// Cancel. It shows the state and hands every press to it.
class AiIdentificationView : public QWidget
{
    Q_OBJECT
public:
    explicit AiIdentificationView(AiRenameProgressState *state, QWidget *parent = nullptr);

    void refresh();
    // A new question: the field is emptied and takes the focus.
    void ask();

    PictureBox *photo() const { return m_photo; }
    QLineEdit *answer() const { return m_answer; }

private:
    AiRenameProgressState *m_state;
    QLabel *m_cost = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_status = nullptr;
    PictureBox *m_photo = nullptr;
    QLabel *m_guess = nullptr;
    QLineEdit *m_answer = nullptr;
    QPushButton *m_pause = nullptr;
};

} // namespace tarvik
