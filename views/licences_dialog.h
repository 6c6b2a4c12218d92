#pragma once

#include <QDialog>
#include <QList>
#include <QString>

namespace tarvik {

// Lists Tarvik's own licence and those of the libraries it is built on.
class LicencesDialog : public QDialog
{
    Q_OBJECT
public:
    struct Entry
    {
        QString component;
        QString licence; // SPDX identifier
    };

    explicit LicencesDialog(QWidget *parent = nullptr);

    static QList<Entry> entries();
};

} // namespace tarvik
