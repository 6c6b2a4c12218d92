/*
 * Holds the user's decisions on a finished AI run and turns them into the list of renames to carry
 * out. The constructor makes one item per suggestion in the run's order, and the setters edit
 * those items in place, so a row index keeps its meaning throughout. Counts and texts are worked
 * out afresh on each call, so a view only has to read them again after `changed`. The run itself
 * stays as it came, and nothing is stored before apply().
 */
#include "screens/ai_rename_review_state.h"

#include "services/ai/people_memory.h"

namespace tarvik {

// `run` is moved from, so the people are tested on m_run, which is declared before
// m_savePeopleMemory and therefore filled first. Remembering starts switched on only if the run
// found somebody.
AiRenameReviewState::AiRenameReviewState(AiRenameProgressResult run,
                                         PreferencesService &preferences, QObject *parent)
    : QObject(parent),
      m_run(std::move(run)),
      m_preferences(preferences),
      m_savePeopleMemory(!m_run.discoveredPeople.isEmpty())
{
    for (const AiRenameSuggestion &suggestion : m_run.suggestions)
        m_items.append(AiRenameReviewItem(suggestion));
}

void AiRenameReviewState::setAccepted(int index, bool accepted)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_items[index].accepted = accepted;
    Q_EMIT changed();
}

void AiRenameReviewState::setName(int index, const QString &name)
{
    if (index >= 0 && index < m_items.size())
        m_items[index].nameController = name;
}

void AiRenameReviewState::selectAll()
{
    for (AiRenameReviewItem &item : m_items)
        item.accepted = true;
    Q_EMIT changed();
}

void AiRenameReviewState::deselectAll()
{
    for (AiRenameReviewItem &item : m_items)
        item.accepted = false;
    Q_EMIT changed();
}

int AiRenameReviewState::acceptedCount() const
{
    int count = 0;
    for (const AiRenameReviewItem &item : m_items)
        count += item.accepted ? 1 : 0;
    return count;
}

void AiRenameReviewState::setSavePeopleMemory(bool on)
{
    m_savePeopleMemory = on;
    Q_EMIT changed();
}

QString AiRenameReviewState::summaryText() const
{
    // tr() fills %n with the number of items and leaves %1 for arg(); a cost of 0.1234 reads
    // "$0.123".
    return tr("%n suggestions  |  Cost: $%1", nullptr, int(m_items.size()))
        .arg(QString::number(m_run.totalCost, 'f', 3));
}

QString AiRenameReviewState::selectedText() const
{
    return tr("%1 of %n selected for rename", nullptr, int(m_items.size())).arg(acceptedCount());
}

QString AiRenameReviewState::applyText() const
{
    const int count = acceptedCount();
    return tr("Apply %n Rename(s)", nullptr, count);
}

QString AiRenameReviewState::peopleText() const
{
    QStringList names;
    for (const PersonProfile &person : m_run.discoveredPeople)
        names.append(person.name);
    return tr("%n people identified: ", "", int(names.size())) + names.join(QStringLiteral(", "));
}

QString AiRenameReviewState::dateText(const AiRenameSuggestion &suggestion)
{
    const std::optional<DateBucket> bucket = suggestion.dateBucket();
    return bucket ? bucket->label() : QStringLiteral("--");
}

QString AiRenameReviewState::peopleTip(const AiRenameSuggestion &suggestion)
{
    return suggestion.people.isEmpty()
        ? QString()
        : tr("People: ") + suggestion.people.join(QStringLiteral(", "));
}

AiRenameApplyResult AiRenameReviewState::apply()
{
    // Independent of the ticks: the people are remembered even when no item is accepted.
    if (m_savePeopleMemory && !m_run.discoveredPeople.isEmpty())
        PeopleMemory(m_preferences).remember(m_run.discoveredPeople);
    AiRenameApplyResult result;
    for (const AiRenameReviewItem &item : m_items)
        if (item.accepted)
            result.acceptedItems.append(item);
    result.narrativeSummary = m_run.narrativeSummary;
    return result;
}

} // namespace tarvik
