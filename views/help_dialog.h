#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvik {

// The program's own help: six titled sections of bullet lines and a footer.
class HelpDialog : public QDialog
{
    Q_OBJECT
public:
    struct Section
    {
        QString title;
        QStringList lines;
    };

    explicit HelpDialog(QWidget *parent = nullptr);

    static QList<Section> sections();
    static QString footer();

    // A heading followed by one bullet per line, slightly indented.
    static QWidget *sectionWidget(const Section &section, QWidget *parent = nullptr);
};

} // namespace tarvik
