#pragma once

#include <QDialog>

namespace tarvik {

// The standard about box: logo, name, version and legal notice, with a button
// that lists the licences of the libraries Tarvik is built on and one that closes it.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget *parent = nullptr);

    static QString legalese();
    void showLicences();
};

} // namespace tarvik
