#pragma once

#include "models/ai_rename_apply_result.h"
#include "models/ai_rename_progress_result.h"
#include "models/ai_rename_review_item.h"

#include <QList>
#include <QObject>
#include <QString>

namespace tarvik {

class PreferencesService;

// The review dialog of an AI run without its widgets: one item per suggestion,
// which the user ticks and renames, the counts and texts that follow them, and
// whether the people found are remembered.
class AiRenameReviewState : public QObject
{
    Q_OBJECT
public:
    AiRenameReviewState(AiRenameProgressResult run, PreferencesService &preferences,
                        QObject *parent = nullptr);

    const QList<AiRenameReviewItem> &items() const { return m_items; }
    const AiRenameProgressResult &run() const { return m_run; }
    void setAccepted(int index, bool accepted);
    // The row's field, after every keystroke; the counts stay as they are.
    void setName(int index, const QString &name);
    void selectAll();
    void deselectAll();
    int acceptedCount() const;

    bool savePeopleMemory() const { return m_savePeopleMemory; }
    void setSavePeopleMemory(bool on);

    QString summaryText() const;  // "12 suggestions  |  Cost: $0.123"
    QString selectedText() const; // "3 of 12 selected for rename"
    QString applyText() const;    // "Apply 3 Renames"
    QString peopleText() const;   // "2 people identified: Jorvi, Lissel"
    // The suggestion's date as the date column shows it: the bucket's label or "--".
    static QString dateText(const AiRenameSuggestion &suggestion);
    static QString peopleTip(const AiRenameSuggestion &suggestion);

    // Remembers the people when asked to, then gives the accepted items.
    AiRenameApplyResult apply();

Q_SIGNALS:
    void changed();

private:
    AiRenameProgressResult m_run;
    PreferencesService &m_preferences;
    QList<AiRenameReviewItem> m_items;
    bool m_savePeopleMemory;
};

} // namespace tarvik
