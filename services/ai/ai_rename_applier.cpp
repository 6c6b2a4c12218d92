/*
 * Carries out accepted naming suggestions file by file and saves the narrative text beside the
 * photos. For each item it cleans the name, reads the EXIF date, renames the file, then writes
 * EXIF dates, title and caption, and last the file dates; the later steps work on the path the
 * rename left behind. A failed step throws ItemFailed, which ends that item alone and becomes a
 * line in the outcome's errors. The journal step handed in goes to each call that changes a file.
 */
#include "services/ai/ai_rename_applier.h"

#include "models/date_bucket.h"
#include "models/file_item.h"
#include "models/name_date_prefix.h"
#include "services/writes/atomic_file.h"
#include "services/writes/no_replace_rename.h"
#include "services/metadata/exif_service.h"
#include "services/platform/host_calls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace tarvik {

namespace {

const QString kNarrativeName = QStringLiteral("_AI_Photo_Narrative.md");

// Marks that reorder what is shown (a name could show ".jpg" where the file is
// an ".exe") and that no file manager draws.
bool isBidiControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E)
           || (c >= 0x2066 && c <= 0x2069);
}

// What the model or the user wrote may hold characters that would move the file
// into another folder, that no file manager shows, that break a name over lines,
// or a leading dot that would hide the file.
QString safeName(const QString &text)
{
    // Bidi marks are dropped because they are invisible; the other unwanted characters become a
    // hyphen so that words stay apart: "Anna/Ben" gives "Anna-Ben".
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (isBidiControl(u))
            continue;
        const bool control = u < 32 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
        const bool lineBreak = u == 0x2028 || u == 0x2029;
        safe.append(c == u'/' || c == u':' || control || lineBreak ? QChar(u'-') : c);
    }
    qsizetype dots = 0;
    while (dots < safe.size() && safe.at(dots) == u'.')
        ++dots;
    // Leading dots go only when something other than blanks follows: "..Beach" becomes "Beach",
    // while ".." stays as it is and is refused in apply.
    if (dots < safe.size() && !safe.mid(dots).trimmed().isEmpty())
        safe.remove(0, dots);
    return safe;
}

QString exifLabel(const QDateTime &date)
{
    // The time of day is dropped. Going through DateBucket gives an EXIF date its label from the
    // same code as an estimated one.
    const QDate day = date.date();
    return DateBucket(day.year(), day.month(), day.day()).label();
}

std::optional<QString> captionOf(const AiRenameSuggestion &suggestion)
{
    // Absent parts leave no stray separator: activity "Picnic" with Anna and Ben but no location
    // gives "Picnic. People: Anna, Ben". With no part at all the result is nullopt, not an empty
    // caption.
    QStringList parts;
    if (suggestion.activity)
        parts << *suggestion.activity;
    if (!suggestion.people.isEmpty())
        parts << QStringLiteral("People: ") + suggestion.people.join(QStringLiteral(", "));
    if (suggestion.location)
        parts << QStringLiteral("Location: ") + *suggestion.location;
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(". "));
}

bool existsAt(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink(); // a dangling link still holds the name
}

// On a file system that ignores case, a new name that differs only in case
// finds the file itself; that is no collision.
bool sameFile(const QString &a, const QString &b)
{
    // lstat looks at a link itself, not at its target, so a link pointing to the photo counts as
    // another file. If either path cannot be examined the answer is false, and apply then treats
    // the taken name as a collision.
    struct stat first {};
    struct stat second {};
    return ::lstat(QFile::encodeName(a).constData(), &first) == 0
           && ::lstat(QFile::encodeName(b).constData(), &second) == 0
           && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// A missing or non-numeric value gives nullopt, so that an absent date does not turn into the
// start of 1970.
std::optional<QDateTime> millisecondsToDate(const QVariant &value)
{
    bool ok = false;
    const double ms = value.toDouble(&ok);
    if (!value.isValid() || !ok)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(ms));
}

// One item's failure: the text after "<originalName>: ".
struct ItemFailed
{
    QString text;
};

} // namespace

// The arguments come by value because the coroutine suspends at each co_await and needs copies of
// its own that last until it resumes.
QCoro::Task<AiRenameApplyOutcome> AiRenameApplier::apply(JournalStepHandle step,
                                                         QList<AiRenameReviewItem> items,
                                                         AiRenameApplyOptions options,
                                                         Progress progress)
{
    AiRenameApplyOutcome outcome;
    ExifService exif;
    const int total = int(items.size());
    for (int i = 0; i < total; ++i) {
        const AiRenameReviewItem item = items[i];
        const AiRenameSuggestion &suggestion = item.suggestion;
        const QString original = suggestion.originalPath;
        QString path = original;
        bool renamed = false;
        std::optional<ItemFailed> failure;
        try {
            const QString cleaned = safeName(item.nameController);
            // A name made only of blanks or removed marks ends here, before the file is touched.
            if (cleaned.trimmed().isEmpty())
                throw ItemFailed{QStringLiteral("The new name is empty")};
            if (cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
                throw ItemFailed{QStringLiteral("\"%1\" is not a file name").arg(cleaned)};

            // Read before the rename, while the original path still leads to the file.
            QCoro::Task<std::optional<QDateTime>> reading = exif.readDateTimeOriginal(original);
            const std::optional<QDateTime> exifDate = co_await reading;
            const std::optional<DateBucket> bucket = suggestion.dateBucket();

            QString fileName = cleaned + item.extension;
            // The photo's own date beats the estimate. This test also guarantees that bucket is
            // set whenever exifDate is not, which the dereference below relies on.
            if (options.prependDate && (exifDate || bucket)) {
                fileName = NameDatePrefix::dated(fileName,
                                                 exifDate ? exifLabel(*exifDate) : bucket->label());
            }

            const QString newPath = HostCalls::siblingPath(original, fileName);
            // An unchanged name skips only the rename; dates, title and caption are still handled.
            if (newPath != original) {
                // Also an earlier item of this run may have taken the name.
                if (existsAt(newPath) && !sameFile(newPath, original)) {
                    // A collision skips the whole item: no metadata is written and its path stays
                    // out of handledPaths. The continue bypasses the progress call at the end of
                    // the loop, so progress is reported here.
                    outcome.errors << QStringLiteral("Collision: ") + fileName
                                          + QStringLiteral(" already exists");
                    if (progress)
                        progress(i + 1, total);
                    continue;
                }
                QCoro::Task<ChannelReply> renaming =
                    HostCalls::renameFile(step, original, newPath);
                const ChannelReply reply = co_await renaming;
                // A failed rename counts as a collision only if the target now exists and the
                // original is still there; otherwise the host's error text is reported.
                if (!reply.isSuccess()) {
                    // The name was free a moment ago; the host never replaces a file.
                    if (existsAt(newPath) && QFileInfo::exists(original)) {
                        outcome.errors << QStringLiteral("Collision: ") + fileName
                                              + QStringLiteral(" already exists");
                        if (progress)
                            progress(i + 1, total);
                        continue;
                    }
                    throw ItemFailed{reply.errorText()};
                }
                // The steps below use path, since original may no longer name the file.
                path = HostCalls::renamedPath(reply, newPath);
                renamed = true;
            }

            std::optional<QDateTime> when = exifDate;
            if (!when && bucket)
                when = bucket->defaultDateTime();
            // EXIF dates are filled in from the estimate only when none could be read, so a date
            // found in the photo is not overwritten by a guess.
            if (when && !exifDate && FileItem::isImageName(QFileInfo(path).fileName())
                && ExifService::writesExif(path)) {
                QCoro::Task<ExifWriteResult> writing = exif.writeDates(step, path, *when);
                const ExifWriteResult written = co_await writing;
                if (!written.success())
                    throw ItemFailed{QStringLiteral("EXIF dates: ") + written.error()};
            }

            // Writing the title rewrites the file, which stamps it with the
            // present; the file dates are therefore set after it, and a photo
            // without a date gets its own dates back.
            std::optional<QDateTime> created = when;
            std::optional<QDateTime> modified = when;
            const bool titled = options.writeTitleCaption && ExifService::takesMetadata(path);
            if (titled && !when) {
                QCoro::Task<ChannelReply> reading = HostCalls::getFileDates(path);
                const ChannelReply dates = co_await reading;
                // If the dates cannot be read, both stay empty and the item goes on without
                // restoring them; this is not counted as a failure.
                if (dates.isSuccess()) {
                    const QVariantMap map = dates.value().toMap();
                    created = millisecondsToDate(map.value(QStringLiteral("created")));
                    modified = millisecondsToDate(map.value(QStringLiteral("modified")));
                }
            }
            if (titled) {
                // The title is built from the cleaned name, before the extension and the new date
                // prefix were added.
                const QString title = FileItem::stripDatePrefixFrom(cleaned);
                QCoro::Task<ChannelReply> titling =
                    HostCalls::writeImageMetadata(step, path, title, captionOf(suggestion));
                const ChannelReply written = co_await titling;
                if (!written.isSuccess())
                    throw ItemFailed{QStringLiteral("title and caption: ") + written.errorText()};
            }
            // A known date is set even without a title. Without one, the call is made only after a
            // title was written and at least one old date was read.
            if (when || (titled && (created || modified))) {
                QCoro::Task<ChannelReply> dating =
                    HostCalls::setFileDates(step, path, created, modified);
                const ChannelReply dated = co_await dating;
                if (!dated.isSuccess())
                    throw ItemFailed{dated.errorText()};
            }
            // Reached only when no step threw, so this list holds the final paths of completed
            // items.
            outcome.handledPaths << path;
        } catch (const ItemFailed &e) {
            failure = e;
        }
        if (failure) {
            // A late failure reads like "IMG_1.jpg: title and caption: <reason> (renamed to
            // Beach.jpg)".
            QString text = failure->text;
            // The rename stays done; say so, or the user looks for the old name.
            if (renamed)
                text += QStringLiteral(" (renamed to %1)").arg(QFileInfo(path).fileName());
            outcome.errors << suggestion.originalName + QStringLiteral(": ") + text;
        }
        if (progress)
            progress(i + 1, total);
    }
    co_return outcome;
}

// Keeps only success or failure; callers that want to show the reason use writeNarrative.
bool AiRenameApplier::saveNarrative(const JournalStepHandle &step, const QString &folder,
                                    const QString &narrative)
{
    return writeNarrative(step, folder, narrative).ok;
}

AtomicFile::Result AiRenameApplier::writeNarrative(const JournalStepHandle &step,
                                                   const QString &folder,
                                                   const QString &narrative)
{
    return AtomicFile::writeOwn(step, folder, kNarrativeName, narrative.toUtf8());
}

} // namespace tarvik
