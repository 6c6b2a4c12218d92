#pragma once

#include "models/file_details.h"
#include "services/metadata/exif_service.h"

#include <QCoroTask>
#include <QObject>

#include <optional>

namespace tarvik {

class DecodeScheduler;

// Reads what the detail panel shows of one file (EXIF date, position, title and
// caption, the picture or a PDF's first page) off the UI thread, and reports the
// details each time a part arrives.
//
// Every new file, or new revision of the same file, starts a new generation;
// a read that comes back under an older generation belongs to something no
// longer shown and is dropped.
class FileDetailLoader : public QObject
{
    Q_OBJECT
public:
    // PDF pages are rendered by the host this large; pictures are decoded to fit a
    // square of `previewPixelSide` pixels, whatever the file's own size.
    static constexpr int pdfPreviewDimension = 800;
    static constexpr int previewPixelSide = 2048;

    explicit FileDetailLoader(QObject *parent = nullptr);
    ~FileDetailLoader() override;

    // A new path or revision clears what was read and reads it again; the same
    // path at the same revision only takes the item's new listing facts (a
    // re-listing may bring new sizes or dates).
    void setFile(const std::optional<FileItem> &file, int revision);

    const std::optional<FileDetails> &details() const { return m_details; }

Q_SIGNALS:
    void detailsChanged(const std::optional<FileDetails> &details);

private:
    template<typename T>
    void read(FileDetails::Part part, std::optional<T> FileDetails::*field,
              QCoro::Task<std::optional<T>> (ExifService::*reader)(const QString &));
    void readCaptureTime();
    void decodePicture();
    QCoro::Task<> renderPdfPage(QString path, quint64 generation);
    void pictureDecoded(const QString &key, const QImage &image);
    void settle(FileDetails::Part part);

    ExifService m_exif;
    DecodeScheduler *m_decoder;
    std::optional<FileDetails> m_details;
    int m_revision = 0;
    quint64 m_generation = 0;
    QString m_pictureKey;
};

} // namespace tarvik
