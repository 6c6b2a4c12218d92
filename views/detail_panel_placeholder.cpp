/*
 * Shows the selected file's name and path in one centred label, or a hint when there is no file.
 */
#include "views/detail_panel_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

DetailPanelPlaceholder::DetailPanelPlaceholder(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Details"));
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    // Needs m_label, so it runs after the label is made; it puts up the hint text.
    setFile(std::nullopt);
}

void DetailPanelPlaceholder::setFile(const std::optional<FileItem> &file)
{
    m_file = file;
    m_label->setText(file ? file->name() + QStringLiteral("\n\n") + file->path()
                          : QStringLiteral("Select a file to view details"));
}

void DetailPanelPlaceholder::setSelectedCount(int) {}

// The revision is only stored for previewRevision; the label does not change.
void DetailPanelPlaceholder::setPreviewRevision(int revision)
{
    m_revision = revision;
}
