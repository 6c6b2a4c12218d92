#pragma once

#include "models/date_bucket.h"
#include "models/file_details.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace tarvik {

class DetailRow;
class FilePreviewView;
class MapView;

// The right-hand panel: preview, metadata rows, EXIF date, location, title and
// caption of the details it is handed. It reads nothing and changes nothing itself;
// its widgets live as long as it does, and each new value updates them in place.
class FileDetailPanel : public QWidget
{
    Q_OBJECT
public:
    using DateAssignmentHandler = std::function<void(
        const DateBucket &bucket, const QStringList &paths, const QDateTime &timestamp)>;
    using BulkApplyExifHandler = std::function<void()>;

    explicit FileDetailPanel(QWidget *parent = nullptr);
    ~FileDetailPanel() override;

    void setDetails(const std::optional<FileDetails> &details);
    void setSelectedCount(int count);

    // The date buttons are offered only while a handler is set; the bulk button only
    // while its handler is set and more than one path is selected.
    void setOnDateAssignment(DateAssignmentHandler handler);
    void setOnBulkApplyExif(BulkApplyExifHandler handler);

    // Shows the file's own position under its Location row; its tiles come from
    // whoever listens to the view.
    MapView *mapView() const { return m_map; }

    // The panel's date format: "yyyy-MM-dd  HH:mm:ss", local time, English (US).
    static QString formatDateTime(const QDateTime &dateTime);

private:
    void buildDetails(QWidget *content);
    QPushButton *addButton(const QString &text, std::function<void()> action);
    void refresh();
    void showPreview(const FileDetails &details);
    void showRows(const FileDetails &details);
    void showButtons(const FileDetails &details);
    void applyDate(const std::optional<QDateTime> &dateTime);

    std::optional<FileDetails> m_details;
    int m_selectedCount = 0;
    DateAssignmentHandler m_onDateAssignment;
    BulkApplyExifHandler m_onBulkApplyExif;

    QStackedWidget *m_stack;
    FilePreviewView *m_preview;
    QScrollArea *m_scroll;
    QLabel *m_heading = nullptr;
    DetailRow *m_type = nullptr;
    DetailRow *m_size = nullptr;
    DetailRow *m_created = nullptr;
    DetailRow *m_modified = nullptr;
    DetailRow *m_exifDate = nullptr;
    DetailRow *m_location = nullptr;
    MapView *m_map = nullptr;
    DetailRow *m_altitude = nullptr;
    DetailRow *m_title = nullptr;
    DetailRow *m_caption = nullptr;
    DetailRow *m_description = nullptr;
    DetailRow *m_nameDate = nullptr;
    QLabel *m_applyLabel = nullptr;
    QWidget *m_buttons = nullptr;
    QPushButton *m_useExif = nullptr;
    QPushButton *m_useCreated = nullptr;
    QPushButton *m_useModified = nullptr;
    QPushButton *m_useFilename = nullptr;
    QPushButton *m_bulk = nullptr;
    QLabel *m_path = nullptr;
};

} // namespace tarvik
