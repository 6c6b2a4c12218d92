#include "views/file_detail_panel.h"

#include "services/decode_scheduler.h"
#include "services/image_decoder.h"
#include "services/native_channel.h"
#include "views/file_preview_view.h"
#include "views/flow_layout.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int labelWidth = 100;

QPixmap warningPixmap(int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0x98, 0x00));
    const QPolygonF triangle{QPointF(side / 2.0, 1), QPointF(side - 1, side - 1),
                             QPointF(1, side - 1)};
    painter.drawPolygon(triangle);
    painter.setPen(QPen(Qt::white, std::max(1.5, side / 8.0)));
    painter.drawLine(QPointF(side / 2.0, side * 0.38), QPointF(side / 2.0, side * 0.68));
    painter.drawPoint(QPointF(side / 2.0, side * 0.82));
    return pixmap;
}

// (Built outside the coroutine: GCC 12 cannot compile QStringLiteral inside a braced
// initialiser there.)
QVariantMap pdfPageArgument(const QString &path)
{
    return {{QStringLiteral("path"), path},
            {QStringLiteral("maxDimension"), FileDetailPanel::pdfPreviewDimension}};
}

} // namespace

FileDetailPanel::FileDetailPanel(QWidget *parent)
    : QWidget(parent),
      m_previews(new DecodeScheduler(1, this)),
      m_stack(new QStackedWidget(this)),
      m_preview(new FilePreviewView),
      m_scroll(new QScrollArea)
{
    setAccessibleName(tr("File details"));
    connect(m_previews, &DecodeScheduler::finished, this,
            [this](const QString &key, const QString &, const QImage &image) {
                previewDecoded(key, image);
            });

    auto *empty = new QLabel(tr("Select a file to view details"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setAccessibleName(tr("Select a file to view details"));
    m_stack->addWidget(empty);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAccessibleName(tr("File information"));

    auto *details = new QWidget;
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_preview, 3);
    column->addWidget(divider);
    column->addWidget(m_scroll, 2);
    m_stack->addWidget(details);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    rebuild();
}

FileDetailPanel::~FileDetailPanel() = default;

QString FileDetailPanel::formatDateTime(const QDateTime &dateTime)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(dateTime.toLocalTime(), QStringLiteral("yyyy-MM-dd  HH:mm:ss"));
}

// ---------------------------------------------------------------------------
// Inputs

void FileDetailPanel::setFile(const std::optional<FileItem> &file)
{
    const bool samePath = file.has_value() == m_file.has_value()
        && (!file || file->path() == m_file->path());
    m_file = file;
    if (samePath)
        rebuild(); // a re-listing may bring new sizes or dates for the same file
    else
        resetAndLoad();
}

void FileDetailPanel::setSelectedCount(int count)
{
    if (count == m_selectedCount)
        return;
    m_selectedCount = count;
    rebuild();
}

void FileDetailPanel::setPreviewRevision(int revision)
{
    if (revision == m_previewRevision)
        return;
    m_previewRevision = revision;
    resetAndLoad();
}

void FileDetailPanel::setOnDateAssignment(DateAssignmentHandler handler)
{
    m_onDateAssignment = std::move(handler);
    rebuild();
}

void FileDetailPanel::setOnBulkApplyExif(BulkApplyExifHandler handler)
{
    m_onBulkApplyExif = std::move(handler);
    rebuild();
}

// ---------------------------------------------------------------------------
// Loading

QString FileDetailPanel::pdfKey(quint64 token, const QString &path)
{
    return QStringLiteral("pdf|%1|%2").arg(token).arg(path);
}

void FileDetailPanel::resetAndLoad()
{
    ++m_token;
    m_exifDate.reset();
    m_exifPath.reset();
    m_gps.reset();
    m_gpsPath.reset();
    m_pdfImage = QImage();
    m_pdfPath.reset();
    m_metadata.reset();
    m_metadataPath.reset();
    m_image = QImage();
    m_imageKey.clear();
    // Pictures still queued for files no longer shown are not decoded at all.
    m_previews->keepOnlyTags({});
    loadExifDate();
    loadGpsLocation();
    loadImageMetadata();
    loadPdfPreview();
    loadImagePreview();
    rebuild();
}

bool FileDetailPanel::isCurrent(const QString &path, quint64 token) const
{
    return token == m_token && m_file && m_file->path() == path;
}

// The three EXIF reads share one shape: only for images, once per path, and the
// result kept only while the same file (and revision) is shown.
template<typename T>
void FileDetailPanel::loadExifValue(std::optional<QString> &loadedFor,
                                    std::optional<T> FileDetailPanel::*result,
                                    QCoro::Task<std::optional<T>> (ExifService::*read)(
                                        const QString &))
{
    if (!m_file || !m_file->isImage() || loadedFor == m_file->path())
        return;
    const QString path = m_file->path();
    loadedFor = path;
    QCoro::connect((m_exif.*read)(path), this,
                   [this, path, result, token = m_token](const std::optional<T> &value) {
                       if (!isCurrent(path, token))
                           return;
                       this->*result = value;
                       rebuild();
                   });
}

void FileDetailPanel::loadExifDate()
{
    loadExifValue(m_exifPath, &FileDetailPanel::m_exifDate, &ExifService::readDateTimeOriginal);
}

void FileDetailPanel::loadGpsLocation()
{
    loadExifValue(m_gpsPath, &FileDetailPanel::m_gps, &ExifService::readGpsLocation);
}

void FileDetailPanel::loadImageMetadata()
{
    loadExifValue(m_metadataPath, &FileDetailPanel::m_metadata, &ExifService::readImageMetadata);
}

void FileDetailPanel::loadPdfPreview()
{
    if (!m_file || m_file->extension() != QLatin1String(".pdf") || m_pdfPath == m_file->path())
        return;
    m_pdfPath = m_file->path();
    requestPdfPage(m_file->path(), m_token);
}

QCoro::Task<> FileDetailPanel::requestPdfPage(QString path, quint64 token)
{
    QPointer<FileDetailPanel> self(this);
    const ChannelReply reply = co_await NativeChannel::instance().call(
        QStringLiteral("renderPdfPage"), pdfPageArgument(path));
    // Nothing, or a failure, leaves the no-preview view.
    if (!self || !isCurrent(path, token) || !reply.isSuccess()
        || reply.value().typeId() != QMetaType::QString)
        co_return;
    const auto bytes = QByteArray::fromBase64Encoding(reply.value().toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        co_return;
    m_imageKey = pdfKey(token, path);
    const QByteArray png = *bytes;
    const QSize box(previewPixelSide, previewPixelSide);
    m_previews->submit(m_imageKey, path, [png, box] {
        return ImageDecoder::decode(png, box, ImageDecoder::Fit::Contain);
    });
}

void FileDetailPanel::loadImagePreview()
{
    if (!m_file || !m_file->isPreviewable())
        return;
    const QString path = m_file->path();
    m_imageKey = QStringLiteral("image|%1|%2").arg(m_token).arg(path);
    const QSize box(previewPixelSide, previewPixelSide);
    m_previews->submit(m_imageKey, path, [path, box] {
        return ImageDecoder::decode(path, box, ImageDecoder::Fit::Contain);
    });
}

void FileDetailPanel::previewDecoded(const QString &key, const QImage &image)
{
    if (key != m_imageKey)
        return; // decoded for a file, or a revision of it, that is no longer shown
    if (key.startsWith(QLatin1String("pdf|")))
        m_pdfImage = image;
    else
        m_image = image;
    showPreview();
}

// ---------------------------------------------------------------------------
// Showing

void FileDetailPanel::showPreview()
{
    if (!m_file)
        return;
    const FileItem &file = *m_file;
    if (file.isDirectory())
        m_preview->showIcon(FilePreviewView::Icon::Folder, file.name());
    else if (!m_image.isNull())
        m_preview->showImage(m_image);
    else if (!m_pdfImage.isNull())
        m_preview->showImage(m_pdfImage);
    else
        m_preview->showIcon(file.isImage() ? FilePreviewView::Icon::Image
                                           : FilePreviewView::Icon::File,
                            file.type());
}

void FileDetailPanel::addRow(const QString &label, const QString &value, const QString &warning)
{
    auto *row = new QHBoxLayout;
    auto *name = new QLabel(label);
    name->setFixedWidth(labelWidth);
    name->setStyleSheet(QStringLiteral("color: grey;"));
    auto *text = new QLabel(value);
    text->setAccessibleName(label);
    text->setWordWrap(true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    name->setBuddy(text);
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    if (!warning.isEmpty()) {
        auto *icon = new QLabel;
        icon->setPixmap(warningPixmap(14));
        icon->setToolTip(warning);
        icon->setAccessibleName(warning);
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    m_rows->addLayout(row);
}

void FileDetailPanel::rebuild()
{
    if (!m_file) {
        m_stack->setCurrentIndex(0);
        return;
    }
    m_stack->setCurrentIndex(1);
    showPreview();

    const FileItem &file = *m_file;
    auto *content = new QWidget;
    m_rows = new QVBoxLayout(content);
    m_rows->setContentsMargins(12, 12, 12, 12);
    m_rows->setSpacing(6);

    auto *heading = new QLabel(file.name());
    heading->setAccessibleName(tr("File name"));
    heading->setWordWrap(true);
    heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);
    m_rows->addWidget(heading);

    addRow(tr("Type"), file.type());
    addRow(tr("Size"), file.formattedSize());
    addRow(tr("Created"), formatDateTime(file.created()));
    addRow(tr("Modified"), formatDateTime(file.modified()));
    if (m_exifDate)
        addRow(tr("EXIF Date"), formatDateTime(*m_exifDate));
    if (file.isImage())
        addRow(tr("Location"), m_gps ? m_gps->dmsLabel() : tr("No location"));
    if (m_gps && m_gps->altitude())
        addRow(tr("Altitude"), QString::number(*m_gps->altitude(), 'f', 1) + QLatin1Char('m'));
    if (m_metadata && m_metadata->headline)
        addRow(tr("Title"), *m_metadata->headline);
    if (m_metadata && m_metadata->caption)
        addRow(tr("Caption"), *m_metadata->caption);
    if (m_metadata && m_metadata->description
        && m_metadata->description != m_metadata->headline)
        addRow(tr("Description"), *m_metadata->description);
    const std::optional<QDateTime> nameDate = file.fileNameDate();
    if (nameDate) {
        addRow(tr("Filename Date"), nameDate->toString(QStringLiteral("yyyy-MM-dd")),
               file.hasDateDiscrepancy() ? tr("Does not match created date") : QString());
    }

    auto *buttons = new FlowLayout;
    const auto addButton = [&](const QString &text, std::function<void()> action) {
        auto *button = new QPushButton(text);
        button->setAccessibleName(text);
        connect(button, &QPushButton::clicked, this, std::move(action));
        buttons->addWidget(button);
    };
    if (m_onDateAssignment) {
        if (m_exifDate)
            addButton(tr("Use EXIF"), [this, date = *m_exifDate] { applyDate(date); });
        addButton(tr("Use Created"), [this, date = file.created()] { applyDate(date); });
        addButton(tr("Use Modified"), [this, date = file.modified()] { applyDate(date); });
        if (nameDate)
            addButton(tr("Use Filename"), [this, date = *nameDate] { applyDate(date); });
    }
    if (m_selectedCount > 1 && m_onBulkApplyExif) {
        addButton(tr("Use EXIF (%1 files)").arg(m_selectedCount), [this] {
            if (m_onBulkApplyExif)
                m_onBulkApplyExif();
        });
    }
    if (buttons->count() > 0) {
        m_rows->addSpacing(8);
        auto *applyLabel = new QLabel(tr("Apply date from:"));
        QFont small = applyLabel->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        applyLabel->setFont(small);
        m_rows->addWidget(applyLabel);
        m_rows->addLayout(buttons);
    } else {
        delete buttons;
    }

    m_rows->addSpacing(8);
    auto *path = new QLabel(file.path());
    path->setAccessibleName(tr("Path"));
    path->setWordWrap(true);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_rows->addWidget(path);
    m_rows->addStretch(1);
    m_scroll->setWidget(content); // the previous content goes with it
}

void FileDetailPanel::applyDate(const QDateTime &dateTime)
{
    if (!m_file || !m_onDateAssignment)
        return;
    const QDateTime local = dateTime.toLocalTime();
    const QDate day = local.date();
    m_onDateAssignment(DateBucket(day.year(), day.month(), day.day()), {m_file->path()},
                       dateTime);
}
