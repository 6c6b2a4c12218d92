#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvik {

// The result cache's keys for one photo: its content and everything the model
// is told about it. Any change to one of them makes another key.
struct AiAnswerKey
{
    QString path;        // hashed by content, so a renamed copy of a file matches
    QString fileName;    // the prompt names it
    QString provider;
    QString destination;
    QString model;
    int maxDimension = 0;
    QString prompt;      // the run's instructions with the user's context, without the people
    QString peopleSection;  // what the prompt tells of the remembered people
    QStringList knownNames; // including names the user gave earlier in the run
    bool interactive = false;

    struct Keys
    {
        QByteArray exact; // every input, the people included
        // Without the people, the names and the questions about them: an answer
        // that saw nobody in the photo is the same whoever is remembered.
        QByteArray withoutPeople;
    };

    // Nothing when the photo cannot be read. Reads the file on a worker thread.
    static QCoro::Task<std::optional<Keys>> of(AiAnswerKey inputs);
};

} // namespace tarvik
