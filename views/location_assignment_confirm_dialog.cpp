/*
 * Builds the question shown before a bucket's position is written to files, and hands back what it
 * shows as text. The constructor does all the work: it counts the previews that already hold GPS
 * data, words the warning and the summary from the counts, and fills the list with one row per
 * preview. Nothing is updated afterwards, so the dialog shows the previews as they were when it
 * was built. The text getters read the labels themselves rather than separate copies.
 */
#include "views/location_assignment_confirm_dialog.h"

#include "views/cancel_apply_buttons.h"
#include "views/date_assignment_confirm_dialog.h"
#include "views/location_bucket_tile.h"
#include "views/place_icons.h"
#include "views/view_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvik {

namespace {

constexpr int placeConfirmWidth = 480;
constexpr int listMaxHeight = 300;
const QColor noGpsGrey(0x9e, 0x9e, 0x9e);

} // namespace

QString LocationAssignmentConfirmDialog::overwriteText(qsizetype count)
{
    // The count goes in as the plural number, so a translation can pick its own form for 1 and for
    // 2.
    return tr("%n file(s) already have GPS data (will be overwritten)", nullptr, int(count));
}

LocationAssignmentConfirmDialog::LocationAssignmentConfirmDialog(
    const LocationBucket &bucket, const QList<LocationSyncPreview> &previews, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Apply Location"));
    setModal(true);
    const qreal ratio = devicePixelRatioF();

    auto *pin = new QLabel(this);
    pin->setPixmap(PlaceIcons::pin(LocationBucketTile::pinColour(), 28, ratio));
    auto *name = new QLabel(bucket.name(), this);
    // A bucket name may be any text. Without this the label would guess the format and could
    // render a name such as "<b>Home</b>" as markup.
    name->setTextFormat(Qt::PlainText);
    QFont heading = name->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    name->setFont(heading);
    m_position = new QLabel(bucket.location().dmsLabel(), this);
    m_position->setAccessibleName(m_position->text());
    QFont small = m_position->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    m_position->setFont(small);
    m_position->setForegroundRole(QPalette::PlaceholderText);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(name);
    names->addWidget(m_position);
    auto *bucketRow = new QHBoxLayout;
    bucketRow->addWidget(pin, 0, Qt::AlignTop);
    bucketRow->addLayout(names, 1);

    // Decides both the number in the warning and whether the warning row shows.
    const auto existing = std::count_if(previews.begin(), previews.end(),
                                        [](const LocationSyncPreview &p) {
                                            return p.hasExistingGps();
                                        });
    auto *infoIcon = new QLabel(this);
    infoIcon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    m_warning = new QLabel(overwriteText(existing), this);
    m_warning->setStyleSheet(QStringLiteral("color: %1;").arg(warningOrange.name()));
    m_warning->setWordWrap(true);
    auto *warningRow = new QHBoxLayout;
    warningRow->addWidget(infoIcon);
    warningRow->addWidget(m_warning, 1);
    // The icon and the text are hidden together; the layout gives hidden widgets no room. With no
    // overwrites the label still holds a text for 0, which is why warningText() checks for hiding.
    infoIcon->setVisible(existing > 0);
    m_warning->setVisible(existing > 0);

    m_summary = new QLabel(
        tr("%n file(s) will receive GPS coordinates:", nullptr, int(previews.size())), this);

    m_list = new QListWidget(this);
    m_list->setAccessibleName(tr("Files"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setUniformItemSizes(true);
    const QIcon hasGps(PlaceIcons::pin(warningOrange, 16, ratio));
    const QIcon noGps(PlaceIcons::pin(noGpsGrey, 16, ratio, true));
    for (const LocationSyncPreview &preview : previews) {
        // Passing the list as parent appends the item and makes the list its owner.
        auto *item = new QListWidgetItem(preview.hasExistingGps() ? hasGps : noGps,
                                         preview.fileName(), m_list);
        // A long name is cut off at the right, so the tooltip carries it whole.
        item->setToolTip(preview.fileName());
    }
    // An empty list has no row to measure. Uniform item sizes let the first row stand for the
    // rest.
    const int rowHeight = previews.isEmpty() ? 0 : m_list->sizeHintForRow(0);
    // Fits the rows exactly until the limit, then the list scrolls. With rows of 20 and a frame of
    // 1, 3 files give 60 + 2 + 2 = 64, while 20 files would give 404 and are held to 300.
    m_list->setFixedHeight(
        std::min(listMaxHeight, rowHeight * int(previews.size()) + 2 * m_list->frameWidth() + 2));

    auto *buttons =
        new CancelApplyButtons(this, tr("Apply (%1)").arg(previews.size()));
    m_cancel = buttons->cancel();
    m_apply = buttons->apply();
    // Enter applies.
    m_apply->setDefault(true);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bucketRow);
    layout->addSpacing(6);
    layout->addLayout(warningRow);
    layout->addWidget(m_summary);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    // The constant is the width of the contents, so the margins are added: with 11 on each side
    // the dialog is 502 wide.
    setFixedWidth(placeConfirmWidth + layout->contentsMargins().left()
                  + layout->contentsMargins().right());
}

QString LocationAssignmentConfirmDialog::warningText() const
{
    // isHidden() tells whether the label itself was hidden. isVisible() would be false for a
    // dialog not yet shown, and the warning would seem absent.
    return m_warning->isHidden() ? QString() : m_warning->text();
}

QString LocationAssignmentConfirmDialog::summaryText() const
{
    return m_summary->text();
}

QString LocationAssignmentConfirmDialog::positionText() const
{
    return m_position->text();
}

} // namespace tarvik
