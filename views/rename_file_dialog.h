#pragma once

#include <QDialog>
#include <QString>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvik {

// "Rename File": the name without its extension, editable, and the extension as a
// fixed suffix. Closes only with a non-blank text or with nothing.
class RenameFileDialog : public QDialog
{
    Q_OBJECT
public:
    RenameFileDialog(const QString &baseName, const QString &extension, QWidget *parent = nullptr);

    // The trimmed text the dialog was accepted with.
    QString newBaseName() const;

    // Shows the dialog modally; nothing when it was cancelled or dismissed.
    static std::optional<QString> ask(const QString &baseName, const QString &extension,
                                      QWidget *parent = nullptr);

    void accept() override;

private:
    QLineEdit *m_field;
    QPushButton *m_renameButton;
};

} // namespace tarvik
