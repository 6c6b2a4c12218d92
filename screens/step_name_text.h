#pragma once

#include <QCoreApplication>
#include <QString>

namespace tarvik {

// The history keeps each step's name in English, the same for the window and
// tarvik-cli; the Edit menu and the undo messages say it in the user's language.
// Names it does not know (a command line, a newer program's step) stay as kept.
class StepNameText
{
    Q_DECLARE_TR_FUNCTIONS(StepNameText)
public:
    // `filesChanged`, when known, replaces the count the name was given when
    // the step began: a batch in which some files failed names those it changed.
    static QString shown(const QString &stored, int filesChanged = -1);

private:
    static QString counted(const QString &action, int files);
    static QString named(const QString &action, const QString &file);
};

} // namespace tarvik
