/*
 * Shows one file's details in a stack of two pages: a hint while there are none, otherwise a
 * preview above scrolling rows. The constructor builds the widgets once; after that the setters
 * store their value and call refresh, which fills preview, rows, buttons and path from m_details.
 * A date button reads m_details when clicked and goes through applyDate, which hands a day, the
 * path and the full timestamp to the stored handler.
 */
#include "views/file_detail_panel.h"

#include "models/visible_name.h"
#include "views/detail_row.h"
#include "views/file_preview_view.h"
#include "views/file_size_text.h"
#include "views/file_type_text.h"
#include "views/flow_layout.h"
#include "views/map_view.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tarvik {

FileDetailPanel::FileDetailPanel(QWidget *parent)
    : QWidget(parent),
      m_stack(new QStackedWidget(this)),
      m_preview(new FilePreviewView),
      m_scroll(new QScrollArea)
{
    setAccessibleName(tr("File details"));

    auto *empty = new QLabel(tr("Select a file to view details"));
    empty->setAlignment(Qt::AlignCenter);
    // This is page 0 and the details column added further down is page 1; refresh picks them by
    // number, so the order of the two calls matters.
    m_stack->addWidget(empty);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setAccessibleName(tr("File information"));
    auto *content = new QWidget;
    // Has to run before the refresh at the end of the constructor, which already uses the buttons,
    // rows and labels once there are details.
    buildDetails(content);
    m_scroll->setWidget(content);

    auto *details = new QWidget;
    auto *column = new QVBoxLayout(details);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Stretch 3 against 2 shares the height left by the divider: of 500 px the preview gets about
    // 300 and the rows 200, as far as their minimum sizes allow.
    column->addWidget(m_preview, 3);
    column->addWidget(divider);
    column->addWidget(m_scroll, 2);
    m_stack->addWidget(details);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    refresh();
}

FileDetailPanel::~FileDetailPanel() = default;

QString FileDetailPanel::formatDateTime(const QDateTime &dateTime)
{
    // The fixed locale keeps the text the same whatever the system language. A time of 12:00 UTC
    // reads 14:00 on a machine two hours ahead.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(dateTime.toLocalTime(), QStringLiteral("yyyy-MM-dd  HH:mm:ss"));
}

// ---------------------------------------------------------------------------
// Inputs

void FileDetailPanel::setDetails(const std::optional<FileDetails> &details)
{
    m_details = details;
    refresh();
}

void FileDetailPanel::setSelectedCount(int count)
{
    if (count == m_selectedCount)
        return;
    m_selectedCount = count;
    refresh();
}

void FileDetailPanel::setOnDateAssignment(DateAssignmentHandler handler)
{
    m_onDateAssignment = std::move(handler);
    refresh();
}

void FileDetailPanel::setOnBulkApplyExif(BulkApplyExifHandler handler)
{
    m_onBulkApplyExif = std::move(handler);
    refresh();
}

// ---------------------------------------------------------------------------
// The widgets, built once

void FileDetailPanel::buildDetails(QWidget *content)
{
    auto *rows = new QVBoxLayout(content);
    rows->setContentsMargins(12, 12, 12, 12);
    rows->setSpacing(6);

    m_heading = new QLabel;
    m_heading->setAccessibleDescription(tr("File name"));
    m_heading->setWordWrap(true);
    m_heading->setTextFormat(Qt::PlainText);
    m_heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    m_heading->setFont(headingFont);
    rows->addWidget(m_heading);

    // Each pair joins a member's address to its label, so the loop can create the row, store it in
    // the member and add it in the order shown. The map goes in right after the Location row,
    // hidden until showRows finds a position for it.
    for (auto [row, label] : {std::pair{&m_type, tr("Type")}, {&m_size, tr("Size")},
                              {&m_created, tr("Created")}, {&m_modified, tr("Modified")},
                              {&m_exifDate, tr("EXIF Date")}, {&m_location, tr("Location")},
                              {&m_altitude, tr("Altitude")}, {&m_title, tr("Title")},
                              {&m_caption, tr("Caption")}, {&m_description, tr("Description")},
                              {&m_nameDate, tr("Filename Date")}}) {
        *row = new DetailRow(label);
        rows->addWidget(*row);
        if (*row == m_location) {
            m_map = new MapView;
            m_map->setFixedHeight(120);
            m_map->hide();
            rows->addWidget(m_map);
        }
    }

    m_applyLabel = new QLabel(tr("Apply date from:"));
    QFont small = m_applyLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    m_applyLabel->setFont(small);
    rows->addSpacing(8);
    rows->addWidget(m_applyLabel);

    // The buttons apply the dates of the details shown at the moment of the click.
    m_buttons = new QWidget;
    // The layout attaches itself to m_buttons through its parent argument. It must exist before
    // the first addButton, which adds to m_buttons->layout().
    new FlowLayout(m_buttons);
    m_useExif = addButton(tr("Use EXIF"), [this] {
        applyDate(m_details ? m_details->exifDate : std::nullopt);
    });
    m_useCreated = addButton(tr("Use Created"), [this] {
        applyDate(m_details ? std::optional(m_details->item.created()) : std::nullopt);
    });
    m_useModified = addButton(tr("Use Modified"), [this] {
        applyDate(m_details ? std::optional(m_details->item.modified()) : std::nullopt);
    });
    m_useFilename = addButton(tr("Use Filename"), [this] {
        applyDate(m_details ? m_details->item.fileNameDate() : std::nullopt);
    });
    // Starts without a text because the label holds the number of selected files; showButtons
    // writes it.
    m_bulk = addButton(QString(), [this] {
        if (m_onBulkApplyExif)
            m_onBulkApplyExif();
    });
    rows->addWidget(m_buttons);

    m_path = new QLabel;
    m_path->setAccessibleDescription(tr("Path"));
    m_path->setWordWrap(true);
    m_path->setTextFormat(Qt::PlainText);
    m_path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    rows->addSpacing(8);
    rows->addWidget(m_path);
    rows->addStretch(1);
}

QPushButton *FileDetailPanel::addButton(const QString &text, std::function<void()> action)
{
    auto *button = new QPushButton(text, m_buttons);
    connect(button, &QPushButton::clicked, this, std::move(action));
    m_buttons->layout()->addWidget(button);
    return button;
}

// ---------------------------------------------------------------------------
// Showing

void FileDetailPanel::refresh()
{
    if (!m_details) {
        // The widgets on the other page keep their old values, which stay out of sight until new
        // details overwrite them.
        m_stack->setCurrentIndex(0);
        return;
    }
    m_stack->setCurrentIndex(1);
    showPreview(*m_details);
    showRows(*m_details);
    showButtons(*m_details);
    m_path->setText(m_details->item.path());
}

void FileDetailPanel::showPreview(const FileDetails &details)
{
    const FileItem &file = details.item;
    // A folder gets its icon even if the details carry a preview; a file falls back to an icon
    // captioned with its type when there is no preview image.
    if (file.isDirectory())
        m_preview->showIcon(FilePreviewView::Icon::Folder, VisibleName::of(file.name()));
    else if (!details.preview.isNull())
        m_preview->showImage(details.preview);
    else
        m_preview->showIcon(file.isImage() ? FilePreviewView::Icon::Image
                                           : FilePreviewView::Icon::File,
                            FileTypeText::shown(file.type()));
    // Set on each pass, so a file without a failure text clears the tooltip left by the one
    // before.
    m_preview->setToolTip(details.previewFailure);
}

void FileDetailPanel::showRows(const FileDetails &details)
{
    const FileItem &file = details.item;
    m_heading->setText(VisibleName::of(file.name()));
    m_type->setValue(FileTypeText::shown(file.type()));
    m_size->setValue(FileSizeText::shown(file));
    m_created->setValue(formatDateTime(file.created()));
    m_modified->setValue(formatDateTime(file.modified()));

    m_exifDate->setVisible(details.exifDate.has_value());
    // When the capture reports an offset its own text is used, since formatDateTime would convert
    // the moment to this machine's zone. Whether the row is visible depends on exifDate alone.
    if (details.capture && details.capture->offsetSeconds())
        m_exifDate->setValue(details.capture->displayText());
    else if (details.exifDate)
        m_exifDate->setValue(formatDateTime(*details.exifDate));

    const std::optional<GpsLocation> &gps = details.location;
    m_location->setVisible(file.isImage());
    m_location->setValue(gps ? gps->dmsLabel() : tr("No location"));
    // The map needs an image with a position that lies on the globe. Otherwise it is hidden and
    // also given no position, so the last file's point does not stay in it.
    const bool mapped = file.isImage() && gps && gps->isOnGlobe();
    m_map->setVisible(mapped);
    m_map->setPosition(mapped ? gps : std::nullopt);
    m_altitude->setVisible(gps && gps->altitude());
    if (gps && gps->altitude())
        m_altitude->setValue(QString::number(*gps->altitude(), 'f', 1) + QLatin1Char('m'));

    const std::optional<ImageMetadata> &metadata = details.metadata;
    // A hidden row is emptied as well, so no text of the previous file lingers in it.
    const auto showText = [](DetailRow *row, const std::optional<QString> &text, bool shown) {
        row->setVisible(shown && text);
        row->setValue(shown && text ? *text : QString());
    };
    showText(m_title, metadata ? metadata->headline : std::nullopt, true);
    showText(m_caption, metadata ? metadata->caption : std::nullopt, true);
    // A description equal to the headline is left out, as the Title row already shows that text.
    showText(m_description, metadata ? metadata->description : std::nullopt,
             metadata && metadata->description != metadata->headline);

    const std::optional<QDateTime> nameDate = file.fileNameDate();
    m_nameDate->setVisible(nameDate.has_value());
    if (nameDate) {
        m_nameDate->setValue(nameDate->toString(QStringLiteral("yyyy-MM-dd")),
                             file.hasDateDiscrepancy() ? tr("Does not match created date")
                                                       : QString());
    }
}

void FileDetailPanel::showButtons(const FileDetails &details)
{
    const bool dates = bool(m_onDateAssignment);
    m_useExif->setVisible(dates && details.exifDate);
    m_useCreated->setVisible(dates);
    m_useModified->setVisible(dates);
    m_useFilename->setVisible(dates && details.item.fileNameDate());
    // One selected file is not enough for the bulk button: it needs a count of 2 or more and a
    // handler.
    const bool bulk = m_selectedCount > 1 && m_onBulkApplyExif;
    m_bulk->setVisible(bulk);
    // tr puts the count in place of %n: with 3 selected and no translation the button reads "Use
    // EXIF (3 file(s))".
    m_bulk->setText(tr("Use EXIF (%n file(s))", nullptr, m_selectedCount));
    m_applyLabel->setVisible(dates || bulk);
    m_buttons->setVisible(dates || bulk);
    // Buttons have just been shown, hidden or renamed, so whatever the layout has cached about
    // their sizes must be dropped.
    m_buttons->layout()->invalidate();
}

void FileDetailPanel::applyDate(const std::optional<QDateTime> &dateTime)
{
    // A click without details, without the date it asks for or without a handler does nothing.
    if (!m_details || !dateTime || !m_onDateAssignment)
        return;
    // The bucket is the local calendar day, while the timestamp is passed on unchanged. On a
    // machine two hours ahead of UTC, 31 May 23:30 UTC goes into the bucket for 1 June.
    const QDate day = dateTime->toLocalTime().date();
    m_onDateAssignment(DateBucket(day.year(), day.month(), day.day()),
                       {m_details->item.path()}, *dateTime);
}

} // namespace tarvik
