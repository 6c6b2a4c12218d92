#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace tarvik {

// The settings' key entry: a masked field, an eye that shows what was typed, a
// bin that removes the saved key, and a note line under it. It never holds a key
// that is already stored: only what the user types here.
class ApiKeyField : public QWidget
{
    Q_OBJECT
public:
    explicit ApiKeyField(QWidget *parent = nullptr);

    // `problem` (the store could not be used) takes the note line over.
    void showState(bool saved, const std::optional<QString> &problem);
    // Empties the field without reporting it as typed.
    void clear();

    QLineEdit *field() const { return m_field; }
    QToolButton *eyeButton() const { return m_eye; }
    QToolButton *removeButton() const { return m_remove; }
    QLabel *note() const { return m_note; }

Q_SIGNALS:
    // The user changed the text; not sent for clear().
    void textEdited(const QString &text);
    void removeRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void setMasked(bool masked);
    void updateIcons();

    QLineEdit *m_field = nullptr;
    QToolButton *m_eye = nullptr;
    QToolButton *m_remove = nullptr;
    QLabel *m_note = nullptr;
    bool m_masked = true;
    bool m_saved = false;
    std::optional<QString> m_problem;
};

} // namespace tarvik
