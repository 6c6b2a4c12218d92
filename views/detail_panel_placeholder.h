#pragma once

#include "models/file_item.h"

#include <QWidget>

#include <optional>

class QLabel;

// Stands in the detail panel's place until the real panel is part of the build;
// it has the same three inputs and shows only the file's name and path.
class DetailPanelPlaceholder : public QWidget
{
    Q_OBJECT
public:
    explicit DetailPanelPlaceholder(QWidget *parent = nullptr);

    void setFile(const std::optional<FileItem> &file);
    void setSelectedCount(int count);
    void setPreviewRevision(int revision);

    const std::optional<FileItem> &file() const { return m_file; }
    int previewRevision() const { return m_revision; }

private:
    QLabel *m_label = nullptr;
    std::optional<FileItem> m_file;
    int m_revision = 0;
};
