#pragma once

#include <QMainWindow>
#include <QString>

namespace tarvik {

// The program's one window. Its position and size are kept under the autosave
// name in the host's settings whenever it closes (or the program quits) and are
// put back when the next one is created.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr const char *frameAutosaveName = "TarvikMainWindow";

    // `settingsFile` is the host's settings file (the user's Tarvik settings).
    explicit MainWindow(const QString &settingsFile, QWidget *parent = nullptr);

    void saveFrame() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool restoreFrame();

    QString m_settingsFile;
};

} // namespace tarvik
