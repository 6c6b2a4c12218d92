#pragma once

#include "models/date_bucket.h"
#include "models/file_item.h"
#include "models/gps_location.h"
#include "models/image_metadata.h"
#include "services/exif_service.h"

#include <QDateTime>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class DecodeScheduler;
class FilePreviewView;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// The right-hand panel: preview, metadata rows, EXIF date, location, title and
// caption of the file the home screen hands it. It changes nothing itself.
class FileDetailPanel : public QWidget
{
    Q_OBJECT
public:
    using DateAssignmentHandler = std::function<void(
        const DateBucket &bucket, const QStringList &paths, const QDateTime &timestamp)>;
    using BulkApplyExifHandler = std::function<void()>;

    // PDF pages are rendered by the host this large; pictures are decoded to fit a
    // square of `previewPixelSide` pixels, whatever the file's own size.
    static constexpr int pdfPreviewDimension = 800;
    static constexpr int previewPixelSide = 2048;

    explicit FileDetailPanel(QWidget *parent = nullptr);
    ~FileDetailPanel() override;

    void setFile(const std::optional<FileItem> &file);
    void setSelectedCount(int count);
    // Raised by the home screen after it changed a file in place; reloads the preview.
    void setPreviewRevision(int revision);

    // The date buttons are offered only while a handler is set; the bulk button only
    // while its handler is set and more than one path is selected.
    void setOnDateAssignment(DateAssignmentHandler handler);
    void setOnBulkApplyExif(BulkApplyExifHandler handler);

    // The panel's date format: "yyyy-MM-dd  HH:mm:ss", local time, English (US).
    static QString formatDateTime(const QDateTime &dateTime);

private:
    void resetAndLoad();
    template<typename T>
    void loadExifValue(std::optional<QString> &loadedFor, std::optional<T> FileDetailPanel::*result,
                       QCoro::Task<std::optional<T>> (ExifService::*read)(const QString &));
    void loadExifDate();
    void loadGpsLocation();
    void loadImageMetadata();
    void loadPdfPreview();
    void loadImagePreview();
    QCoro::Task<> requestPdfPage(QString path, quint64 token);
    static QString pdfKey(quint64 token, const QString &path);
    void previewDecoded(const QString &key, const QImage &image);

    void rebuild();
    void showPreview();
    void addRow(const QString &label, const QString &value, const QString &warning = {});
    void applyDate(const QDateTime &dateTime);
    bool isCurrent(const QString &path, quint64 token) const;

    std::optional<FileItem> m_file;
    int m_selectedCount = 0;
    int m_previewRevision = 0;
    DateAssignmentHandler m_onDateAssignment;
    BulkApplyExifHandler m_onBulkApplyExif;

    ExifService m_exif;
    // Raised whenever the loaded state is cleared: a result started under an older
    // token belongs to a file (or a revision of it) no longer shown.
    quint64 m_token = 0;
    std::optional<QDateTime> m_exifDate;
    std::optional<QString> m_exifPath;
    std::optional<GpsLocation> m_gps;
    std::optional<QString> m_gpsPath;
    QImage m_pdfImage;
    std::optional<QString> m_pdfPath;
    std::optional<ImageMetadata> m_metadata;
    std::optional<QString> m_metadataPath;
    QImage m_image;
    QString m_imageKey;

    DecodeScheduler *m_previews;
    QStackedWidget *m_stack;
    FilePreviewView *m_preview;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rows = nullptr; // of the metadata area built last
};
