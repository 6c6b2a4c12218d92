#pragma once

#include <QString>
#include <QStringList>

namespace tarvik {

// The fixed texts of a rename run: what the model is told and asked.
class AiRenamePrompts
{
public:
    static QString batchSystemPrompt(bool humanReadableNames, const QString &contextSummary,
                                     const QString &userContext, const QString &knownPeople);
    static QString imageRequest(int index, int count, const QString &fileName);
    static QString identification(const QString &answer);
    static QString summaryRequest();
    static QString narrativeRequest(const QStringList &batchSummaries);
    static QString narrativeSystemPrompt();
    static QString peopleRequest(const QStringList &batchSummaries);
    static QString peopleSystemPrompt();
};

} // namespace tarvik
