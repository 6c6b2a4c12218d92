#pragma once

#include "models/file_item.h"

#include <QWidget>

#include <optional>

// The right-hand panel: preview, metadata rows, EXIF date, location, title and
// caption of the file the home screen hands it. It changes nothing itself.
class FileDetailPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FileDetailPanel(QWidget *parent = nullptr);
    ~FileDetailPanel() override;

    void setFile(const std::optional<FileItem> &file);
    void setSelectedCount(int count);
    // Raised by the home screen after it changed a file in place; reloads the preview.
    void setPreviewRevision(int revision);
};
