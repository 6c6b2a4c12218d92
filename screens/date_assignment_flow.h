#pragma once

#include "models/date_bucket.h"
#include "models/date_sync_preview.h"
#include "services/operations/date_service.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

#include <optional>

namespace tarvik {

class HomeState;
class UserPrompts;

// A date bucket applied to files: previews, the "Apply Date" confirmation, then
// one file after the other through the date service; one notification for the
// failures, a re-listing and the renamed files selected.
class DateAssignmentFlow : public QObject
{
    Q_OBJECT
public:
    DateAssignmentFlow(HomeState &state, UserPrompts &prompts, QObject *parent = nullptr);

    // `paths` are full paths of listed entries; without `timestamp` each file gets
    // the bucket's default date-time.
    QCoro::Task<> run(DateBucket bucket, QStringList paths,
                      std::optional<QDateTime> timestamp = std::nullopt);

    // "2 errors: first message"
    // "a.jpg: The file is read-only": an error that says which file it is about.
    static QString fileError(const QString &path, const QString &error);
    static QString failureText(int failures, const QString &firstMessage);

private:
    HomeState &m_state;
    UserPrompts &m_prompts;
    DateService m_dates;
    ExifService m_exif;
};

} // namespace tarvik
