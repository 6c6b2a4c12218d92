#pragma once

#include <QDialog>
#include <QImage>
#include <QList>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;

namespace tarvik {

class AiRenameReviewState;
class ReviewRow;

// The third dialog of an AI run: every suggestion as a row to tick and edit, the
// narrative, whether to remember the people found, and "Apply N Renames". It
// shows AiRenameReviewState and hands every choice to it; accepted after Apply,
// when the state has given its result.
class AiRenameReviewDialog : public QDialog
{
    Q_OBJECT
public:
    // A row's thumbnail for a path: null while it loads or when it cannot be shown.
    using ImageSource = std::function<QImage(const QString &path, int side)>;

    // Takes ownership of `state`.
    explicit AiRenameReviewDialog(AiRenameReviewState *state, int thumbnailScale,
                                  QWidget *parent = nullptr);

    AiRenameReviewState *state() const { return m_state; }
    void setThumbnailSource(ImageSource source);
    void imageReady(const QString &path);

    const QList<ReviewRow *> &rows() const { return m_rows; }
    QPushButton *applyButton() const { return m_apply; }
    // The narrative window, opened by "View Narrative"; the caller owns what it gets.
    QDialog *openNarrative();

Q_SIGNALS:
    void narrativeOpened(QDialog *dialog);

private:
    QWidget *buildRows();
    void refresh();

    AiRenameReviewState *m_state;
    int m_thumbnailSide;
    ImageSource m_thumbnails;
    QList<ReviewRow *> m_rows;
    QLabel *m_selected = nullptr;
    QPushButton *m_apply = nullptr;
    QCheckBox *m_remember = nullptr;
};

} // namespace tarvik
