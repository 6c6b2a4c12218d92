/*
 * Builds the modal help window from text held in the code. The constructor stacks an icon and
 * title, a scrolling body and a Close button; the body gets one widget from sectionWidget for each
 * entry of sections(), then the footer. sections() and footer() are static and return plain data,
 * so the text can be read without opening a dialog. Headings, bullets, title and footer all go
 * through textLabel, which gives them the same wrapping and pixel-sized fonts.
 */
#include "views/help_dialog.h"

#include "views/platform_words.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarvik {

namespace {

// Sizes are logical pixels, as the design gives them; Qt's points would come out a
// third larger on a 96 dpi desktop.
QLabel *textLabel(const QString &text, int pixelSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Without this QLabel guesses the format, and text that looks like tags would be shown as
    // markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // The label hands out its font as constant, so a copy is changed and set back.
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

// A question mark in a ring, drawn in the theme's primary colour.
QPixmap helpIcon(const QColor &color, qreal devicePixelRatio)
{
    const int size = 22;
    // Enough device pixels for a sharp icon: at a ratio of 2 this is 44 by 44. The ratio is set on
    // the pixmap before the painter opens, so the drawing below stays in the 22 by 22 logical
    // square.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 2));
    // The pen reaches 1 pixel to either side of the outline. The outline runs from 1.5 to 20.5, so
    // the ring covers 0.5 to 21.5 and is not cut off at the edge of the 22 pixels.
    painter.drawEllipse(QRectF(1.5, 1.5, size - 3, size - 3));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(14);
    painter.setFont(font);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("?"));
    return pixmap;
}

} // namespace

HelpDialog::HelpDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Tarvik Help"));
    setModal(true);
    // The width is fixed; the 600 below is just a starting height, which the user can change.
    setFixedWidth(520);
    resize(520, 600);

    auto *layout = new QVBoxLayout(this);

    auto *titleRow = new QHBoxLayout;
    auto *icon = new QLabel(this);
    // The colour and the pixel ratio are read once, while the dialog is being built.
    icon->setPixmap(helpIcon(palette().color(QPalette::Highlight), devicePixelRatioF()));
    auto *title = textLabel(tr("Tarvik Help"), 20, this);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    titleRow->addWidget(icon);
    titleRow->addWidget(title, 1);
    layout->addLayout(titleRow);

    // Has no parent yet; setWidget below hands it to the scroll area, which then owns it.
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setSpacing(16);
    for (const Section &section : sections())
        bodyLayout->addWidget(sectionWidget(section, body));
    auto *footerLabel = textLabel(footer(), 11, body);
    // Changes the text colour of this one label, to the muted tone the theme uses for placeholder
    // text.
    QPalette muted = footerLabel->palette();
    muted.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    footerLabel->setPalette(muted);
    bodyLayout->addWidget(footerLabel);
    // Takes up spare height when the window is taller than the text, so the sections do not drift
    // apart.
    bodyLayout->addStretch(1);

    auto *scroll = new QScrollArea(this);
    // Lets the body follow the width of the viewport, so the labels wrap to fit. This matters
    // because the horizontal scroll bar is off and wider text could not be reached.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);

    auto *buttons = new QDialogButtonBox(this);
    // The reject role makes the button emit rejected, so Close ends the dialog just as Escape
    // does.
    buttons->addButton(tr("Close"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The labels belong to the returned widget, and that widget to the parent; with a null parent the
// caller has to delete it.
QWidget *HelpDialog::sectionWidget(const Section &section, QWidget *parent)
{
    auto *widget = new QWidget(parent);
    auto *layout = new QVBoxLayout(widget);
    // The caller's layout sets the distance between sections, so none is added here.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *heading = textLabel(section.title, 14, widget);
    QFont headingFont = heading->font();
    headingFont.setWeight(QFont::DemiBold);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    for (const QString &line : section.lines) {
        // The bullet is part of the text, so a wrapped line starts below the bullet, not below the
        // first word.
        auto *bullet = textLabel(QStringLiteral("•  ") + line, 12, widget);
        bullet->setContentsMargins(8, 0, 0, 0);
        layout->addWidget(bullet);
    }
    return widget;
}

QString HelpDialog::footer()
{
    // The version macro has to be a string literal, since it is joined to its neighbours at
    // compile time. The footer does not pass through tr() and reads the same in every language.
    return QStringLiteral("Tarvik v" TARVIK_VERSION "  •  Brennow");
}

// The list order is the order on screen. The texts are translated anew at each call, so they
// follow the translator installed at that time.
QList<HelpDialog::Section> HelpDialog::sections()
{
    // arg() runs after tr(), so translations must keep the %1 markers. One argument fills each
    // place with its number: if commandKey() gives Ctrl, the Undo line shows both Ctrl+Z and
    // Ctrl+Shift+Z. The line with three markers passes its values in a single call, which leaves a
    // percent sign inside a value untouched.
    return {
        {tr("Getting Started"),
         {tr("Open a folder using the folder icon in the toolbar or by navigating "
                         "into subfolders."),
          tr("Select a file to see its details, preview, and available dates in the "
                         "right panel.")}},
        {tr("Applying Dates"),
         {tr("Use the \"Use EXIF\", \"Use Created\", \"Use Modified\", or \"Use "
                         "Filename\" buttons in the detail panel to apply a date from that "
                         "source."),
          tr("This sets the filename prefix, filesystem timestamps (created & "
                         "modified), and EXIF dates (for JPEGs) all in one operation."),
          tr("Edit > Shift Dates… moves the dates of the selected files by a fixed "
             "amount, for a camera whose clock was wrong.")}},
        {tr("Date Buckets"),
         {tr("Toggle the bucket panel with the calendar icon in the toolbar."),
          tr("Add buckets by typing a date (YYYY, YYYY-MM, or YYYY-MM-DD) or use the "
                         "+ menu to add a full decade."),
          tr("Drag files onto a bucket to assign that date, or drag a bucket onto "
                         "files."),
          tr("Sort buckets ascending/descending with the arrow button.")}},
        {tr("File-to-File Date Copy"),
         {tr("Drag one file onto another to copy the source file's dates to the "
                         "target."),
          tr("An orange highlight shows valid drop targets."),
          tr("Configure confirmation, enable/disable, and date offset in Settings.")}},
        {tr("Places"),
         {tr("Toggle the location panel with the pin icon in the toolbar."),
          tr("Add a place by searching for an address, typing coordinates (lat, lng), "
                         "or taking the position of the selected photo."),
          tr("Drag JPEG images onto a place, or a place onto images, to write its GPS "
                         "position into them."),
          tr("Edit > Place from Track… places photos from a GPX, KML, NMEA or location "
             "history file by the time each was taken; a preview shows where each photo "
             "goes before anything is written."),
          tr("Edit > Folder Map (%1+Shift+M) shows the folder's placed photos on a map; "
             "click a pin to select its file.")
              .arg(PlatformWords::commandKey())}},
        {tr("AI Naming"),
         {tr("Select images and press the sparkle button in the toolbar (%1+Shift+A) "
                         "to have descriptive names suggested.")
              .arg(PlatformWords::commandKey()),
          tr("It uses your own Anthropic API key, or a local or compatible server, set "
             "up in Settings."),
          tr("You review and edit every suggestion before a file is renamed; a "
                         "narrative of the set is saved in the folder.")}},
        {tr("Undo"),
         {tr("Edit > Undo (%1+Z) takes back the last change made to your files; "
                         "Edit > Redo (%1+Shift+Z) makes it again.")
              .arg(PlatformWords::commandKey()),
          tr("The history is kept between launches and shared with tarvik-cli.")}},
        {tr("Settings (%1+,)").arg(PlatformWords::commandKey()),
         {tr("Prepend date to filename — toggle whether filenames get a date prefix."),
          tr("File-to-file date drag — enable/disable and configure confirmation."),
          tr("Offset target date — shift the target's date relative to the source "
             "(useful for sequencing photos).")}},
        {tr("Other Features"),
         {tr("Multi-select with %1+click or Shift+click.")
              .arg(PlatformWords::commandKey()),
          tr("Date discrepancy warnings appear when filename and created dates don't "
                         "match."),
          tr("%1 (%2+Shift+R) opens the current folder in %3.")
              .arg(PlatformWords::showInFileManager(), PlatformWords::commandKey(),
                   PlatformWords::fileManager()),
          tr("Window size and position are remembered between launches.")}},
        {tr("Keyboard"),
         {tr("Arrow keys, Home, End, Page Up and Page Down move through the list; with "
                         "Shift they extend the selection, and %1+A selects everything.")
              .arg(PlatformWords::commandKey()),
          tr("Enter opens a file or folder; Backspace or Alt+Up goes to the parent "
                         "folder."),
          tr("F2 renames, Delete moves to the Trash and %1+C copies the file; the Menu "
                         "key or Shift+F10 opens its menu.")
              .arg(PlatformWords::commandKey()),
          tr("Tab moves between the toolbar, the panels, the list and the detail "
                         "panel; F10 opens the menus.")}},
        {tr("Command Line"),
         {tr("tarvik FOLDER opens that folder; tarvik FILE opens its folder with the "
                         "file selected."),
          tr("tarvik-cli does the same work in a terminal; tarvik-cli --help lists "
                         "its commands.")}},
    };
}

} // namespace tarvik
