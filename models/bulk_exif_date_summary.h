#pragma once

#include <QString>

namespace tarvik {

// Counts of one bulk EXIF date run over the selected images.
class BulkExifDateSummary
{
public:
    BulkExifDateSummary() = default;
    BulkExifDateSummary(int images, int applied, int skipped, int errors,
                        QString firstError = QString())
        : m_images(images), m_applied(applied), m_skipped(skipped), m_errors(errors),
          m_firstError(std::move(firstError))
    {
    }

    // How many selected entries were images; none means nothing was done or shown.
    int images() const { return m_images; }
    int applied() const { return m_applied; }
    int skipped() const { return m_skipped; }
    int errors() const { return m_errors; }
    // The first failed image's name and reason ("IMG_1.jpg: ..."); empty without errors.
    const QString &firstError() const { return m_firstError; }

    // "Applied EXIF dates to 2 files, 1 skipped (no EXIF date), 1 error"
    QString message() const
    {
        QString text = QStringLiteral("Applied EXIF dates to %1 file%2")
                           .arg(m_applied)
                           .arg(m_applied == 1 ? QString() : QStringLiteral("s"));
        if (m_skipped > 0)
            text += QStringLiteral(", %1 skipped (no EXIF date)").arg(m_skipped);
        if (m_errors > 0)
            text += QStringLiteral(", %1 error%2")
                        .arg(m_errors)
                        .arg(m_errors == 1 ? QString() : QStringLiteral("s"));
        return text;
    }

private:
    int m_images = 0;
    int m_applied = 0;
    int m_skipped = 0;
    int m_errors = 0;
    QString m_firstError;
};

} // namespace tarvik
