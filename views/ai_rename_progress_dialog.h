#pragma once

#include <QDialog>
#include <QImage>

#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace tarvik {

class AiIdentificationView;
class AiRenameProgressState;
class BusySpinner;
class PictureBox;

// The second dialog of an AI run. It shows AiRenameProgressState (the progress,
// the photo being analysed, the running cost, the results so far) and turns into
// the identification view while the run asks who is in a photo. It closes only
// once the run is over, accepted; the result is the state's.
class AiRenameProgressDialog : public QDialog
{
    Q_OBJECT
public:
    // A picture for a path: null while it loads or when the file cannot be shown.
    using ImageSource = std::function<QImage(const QString &path)>;

    // Takes ownership of `state`; the run starts once the dialog is shown.
    explicit AiRenameProgressDialog(AiRenameProgressState *state, QWidget *parent = nullptr);

    AiRenameProgressState *state() const { return m_state; }
    void setThumbnailSource(ImageSource source) { m_thumbnails = std::move(source); }
    void setPhotoSource(ImageSource source) { m_photos = std::move(source); }
    // A picture asked for earlier is ready.
    void imageReady(const QString &path);

    PictureBox *thumbnail() const { return m_thumbnail; }
    QListWidget *results() const { return m_results; }
    AiIdentificationView *identification() const { return m_identification; }

    // No way out while the run goes on; once it is over, Escape and the window's
    // close act as the review button.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildNormal();
    void refresh();
    void addResults();
    void showImages();

    AiRenameProgressState *m_state;
    ImageSource m_thumbnails;
    ImageSource m_photos;
    bool m_started = false;
    bool m_wasAsking = false;
    int m_shownSuggestions = 0;
    int m_shownErrors = 0;

    QStackedWidget *m_pages = nullptr;
    QWidget *m_normal = nullptr;
    AiIdentificationView *m_identification = nullptr;
    QLabel *m_cost = nullptr;
    QProgressBar *m_bar = nullptr;
    BusySpinner *m_spinner = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_imageRow = nullptr;
    PictureBox *m_thumbnail = nullptr;
    QLabel *m_fileName = nullptr;
    QListWidget *m_results = nullptr;
    QPushButton *m_pause = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_review = nullptr;
};

} // namespace tarvik
