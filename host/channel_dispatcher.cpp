/*
 * Routes a call by its name to a handler, which turns the untyped argument into typed values,
 * calls a service and answers through the reply callback. The helpers at the top do the reading
 * and build the error replies, so handlers share one set of rules. File and image services exist
 * from construction; the desktop ones are made at first need and may be absent, which is answered
 * as not implemented. Calls that change files also pass on the journal step found in their
 * argument.
 */
#include "host/channel_dispatcher.h"

#include "host/channel_arguments.h"
#include "host/desktop_calls.h"
#include "host/file_services.h"
#include "host/image_services.h"

#include <functional>

namespace tarvik {

namespace {

ChannelReply invalidArgument(const char *message)
{
    return ChannelReply::error(QStringLiteral("INVALID_ARG"), QString::fromLatin1(message));
}

QVariant key(const QVariantMap &map, const char *name)
{
    // A missing name gives an invalid QVariant, which the ChannelArguments readers treat as
    // absent, so callers need no separate test for presence.
    return map.value(QString::fromLatin1(name));
}

// A required text member of a map argument; nothing when either is missing.
std::optional<QString> textKey(const std::optional<QVariantMap> &map, const char *name)
{
    return map ? ChannelArguments::text(key(*map, name)) : std::nullopt;
}

// Methods whose argument is a single text: the text, or the method's message.
template<typename Service>
ChannelReply withText(const QVariant &argument, Service &service,
                      ChannelReply (Service::*method)(const QString &), const char *message)
{
    // An argument of another type never reaches the service. An empty text does, since only the
    // type is tested here.
    const auto text = ChannelArguments::text(argument);
    return text ? (service.*method)(*text) : invalidArgument(message);
}

// The undo step a change is recorded in: a map argument's "step", else a step of
// its own.
JournalStepHandle stepOf(const QVariant &argument)
{
    // A map without "step" still goes through fromVariant, with an invalid value; only an argument
    // that is no map at all, such as a plain path, takes ownStep here.
    const auto map = ChannelArguments::map(argument);
    return map ? JournalStepHandle::fromVariant(key(*map, "step")) : JournalStepHandle::ownStep();
}

using Rename = QPair<QString, QString>;

// {"oldPath", "newPath"}: what "renameFile" takes and each entry of "renameFiles".
std::optional<Rename> renameOf(const QVariant &argument)
{
    // The map may be absent: textKey passes that on, so one test of both texts at the end covers a
    // wrong argument type, a missing key and a value that is not text.
    const auto map = ChannelArguments::map(argument);
    const auto oldPath = textKey(map, "oldPath");
    const auto newPath = textKey(map, "newPath");
    return oldPath && newPath ? std::optional(Rename(*oldPath, *newPath)) : std::nullopt;
}

// {"path", "created", "modified"}: what "setFileDates" takes and each entry of
// "setFileDatesBatch"; the dates are optional.
std::optional<FileServices::DatesChange> datesChangeOf(const QVariant &argument)
{
    const auto map = ChannelArguments::map(argument);
    const auto path = textKey(map, "path");
    // A path that was read proves that the map exists, which is why the map can be dereferenced
    // from here on.
    if (!path)
        return std::nullopt;
    const QVariant exact = key(*map, "modifiedNs");
    std::optional<qint64> modifiedNs;
    // Only whole-number types count. A double holds integers exactly only up to 2^53, so a larger
    // value sent as one could already be rounded; it is treated as absent.
    if (exact.typeId() == QMetaType::LongLong || exact.typeId() == QMetaType::Int)
        modifiedNs = exact.toLongLong();
    return FileServices::DatesChange{*path, ChannelArguments::instant(key(*map, "created")),
                                     ChannelArguments::instant(key(*map, "modified")),
                                     modifiedNs};
}

// The list under `name` of a map argument; nothing when either is missing.
std::optional<QVariantList> listKey(const QVariant &argument, const char *name)
{
    const auto map = ChannelArguments::map(argument);
    // Without a map the value is an invalid QVariant, whose type is not a list, so the one test
    // below refuses both cases.
    const QVariant list = map ? key(*map, name) : QVariant();
    if (list.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return list.toList();
}

// One entry of a batch's answer: {"path": ...} for a success, {"code", "message"}
// for a failure.
QVariant entryOf(const ChannelReply &reply)
{
    // The reply's value goes under "path" whatever it holds, so batches of date changes answer in
    // the same shape as batches of renames.
    if (reply.isSuccess())
        return QVariantMap{{QStringLiteral("path"), reply.value()}};
    return QVariantMap{{QStringLiteral("code"), reply.code()},
                       {QStringLiteral("message"), reply.message()}};
}

// A batch's answer: the entries `parse` reads are done together by `run`; one it
// cannot read fails alone with `refusal`.
template<typename Item>
ChannelReply eachOf(const QVariantList &list,
                    const std::function<std::optional<Item>(const QVariant &)> &parse,
                    const char *refusal,
                    const std::function<QList<ChannelReply>(const QList<Item> &)> &run)
{
    // Items holds only the entries that could be read, while readable has one flag for each entry
    // of the list; together they let the answers be put back in the order of the request.
    QList<Item> items;
    QList<bool> readable;
    for (const QVariant &entry : list) {
        const std::optional<Item> item = parse(entry);
        readable.append(item.has_value());
        if (item)
            items.append(*item);
    }
    // Called once for the whole batch, even when no entry could be read. It must return one reply
    // per item in the same order, because the loop below indexes the replies without checking
    // their number.
    const QList<ChannelReply> done = run(items);
    QVariantList entries;
    qsizetype next = 0;
    // next moves on only for readable entries. With flags true, false, true, run gets two items
    // and the answer is done[0], the refusal, done[1].
    for (const bool ok : readable)
        entries.append(entryOf(ok ? done[next++] : invalidArgument(refusal)));
    return ChannelReply::success(entries);
}

} // namespace

// Names are tested in this order; the first equal one selects the handler.
const ChannelDispatcher::Route ChannelDispatcher::routes[] = {
    {"createBookmark", &ChannelDispatcher::createBookmark},
    {"resolveBookmark", &ChannelDispatcher::resolveBookmark},
    {"renameFile", &ChannelDispatcher::renameFile},
    {"setFileDates", &ChannelDispatcher::setFileDates},
    {"renameFiles", &ChannelDispatcher::renameFiles},
    {"setFileDatesBatch", &ChannelDispatcher::setFileDatesBatch},
    {"getFileDates", &ChannelDispatcher::getFileDates},
    {"getFileDatesBatch", &ChannelDispatcher::getFileDatesBatch},
    {"stopAccessing", &ChannelDispatcher::stopAccessing},
    {"revealInFinder", &ChannelDispatcher::revealInFinder},
    {"copyToClipboard", &ChannelDispatcher::copyToClipboard},
    {"moveToTrash", &ChannelDispatcher::moveToTrash},
    {"renderPdfPage", &ChannelDispatcher::renderPdfPage},
    {"convertHeicToJpeg", &ChannelDispatcher::convertHeicToJpeg},
    {"geocodeAddress", &ChannelDispatcher::geocodeAddress},
    {"readImageMetadata", &ChannelDispatcher::readImageMetadata},
    {"writeImageMetadata", &ChannelDispatcher::writeImageMetadata},
};

// The desktop services are left out here, so a dispatcher that gets only file and image calls
// never makes them.
ChannelDispatcher::ChannelDispatcher()
    : m_files(std::make_unique<FileServices>()), m_images(std::make_unique<ImageServices>())
{
}

// Defined in this file, where the service types are complete, as unique_ptr needs in order to
// delete them.
ChannelDispatcher::~ChannelDispatcher() = default;

DesktopCalls *ChannelDispatcher::desktop()
{
    // A null from make is not remembered as an answer, so the next desktop call tries again.
    // Callers borrow the pointer, which the dispatcher keeps, and have to test it for null.
    if (!m_desktop)
        m_desktop = DesktopCalls::make();
    return m_desktop.get();
}

void ChannelDispatcher::dispatch(const QString &method, const QVariant &argument,
                                 const Reply &reply)
{
    // The comparison is exact and case-sensitive, so a name that differs in case alone falls
    // through to the not implemented reply.
    for (const Route &route : routes) {
        if (method == QLatin1String(route.method)) {
            (this->*route.handler)(argument, reply);
            // Nothing is replied here: the handler has taken over the callback and may still hold
            // it after this returns, as geocodeAddress can.
            return;
        }
    }
    reply(ChannelReply::notImplemented());
}

void ChannelDispatcher::createBookmark(const QVariant &argument, const Reply &reply)
{
    reply(withText(argument, *m_files, &FileServices::createBookmark, "Path required"));
}

void ChannelDispatcher::resolveBookmark(const QVariant &argument, const Reply &reply)
{
    reply(withText(argument, *m_files, &FileServices::resolveBookmark, "Bookmark data required"));
}

void ChannelDispatcher::renameFile(const QVariant &argument, const Reply &reply)
{
    // Both paths are checked before the step is looked at, so a malformed call stops without
    // touching the journal step or the file services.
    const std::optional<Rename> rename = renameOf(argument);
    if (!rename)
        return reply(invalidArgument("oldPath and newPath required"));
    reply(m_files->renameFile(stepOf(argument), rename->first, rename->second));
}

void ChannelDispatcher::setFileDates(const QVariant &argument, const Reply &reply)
{
    const std::optional<FileServices::DatesChange> change = datesChangeOf(argument);
    if (!change)
        return reply(invalidArgument("Path and dates required"));
    // A single change runs as a batch of one, so both calls share one path through the service.
    // front() relies on the service returning a reply for that one change.
    reply(m_files->setFileDatesBatch(stepOf(argument), {*change}).front());
}

// {"renames": [{"oldPath", "newPath"}, ...]} -> one entry per rename, in order (see
// entryOf); an entry without both paths fails alone.
void ChannelDispatcher::renameFiles(const QVariant &argument, const Reply &reply)
{
    const auto list = listKey(argument, "renames");
    if (!list)
        return reply(invalidArgument("Renames required"));
    // Read once, outside the callback, so that all renames of the batch go to the service under
    // the same step. As the list was found, the argument is known to be a map here.
    const JournalStepHandle step = stepOf(argument);
    reply(eachOf<Rename>(*list, renameOf, "oldPath and newPath required",
                         [this, step](const QList<Rename> &renames) {
                             // Receives only the entries with both paths; eachOf fills in the
                             // refusals for the others afterwards.
                             return m_files->renameFiles(step, renames);
                         }));
}

// {"changes": [{"path", "created", "modified"}, ...]} -> one entry per change, in
// order, as renameFiles answers.
void ChannelDispatcher::setFileDatesBatch(const QVariant &argument, const Reply &reply)
{
    using Change = FileServices::DatesChange;
    const auto list = listKey(argument, "changes");
    if (!list)
        return reply(invalidArgument("Changes required"));
    // The step belongs to the whole request; a "step" inside a single change is not looked at.
    const JournalStepHandle step = stepOf(argument);
    reply(eachOf<Change>(*list, datesChangeOf, "Path and dates required",
                         [this, step](const QList<Change> &changes) {
                             return m_files->setFileDatesBatch(step, changes);
                         }));
}

void ChannelDispatcher::getFileDates(const QVariant &argument, const Reply &reply)
{
    reply(withText(argument, *m_files, &FileServices::getFileDates, "Path required"));
}

// {"paths": [text, ...]} -> one entry per path, in order: the map "getFileDates"
// gives, or null where it fails. Lets a folder listing ask once for all entries.
void ChannelDispatcher::getFileDatesBatch(const QVariant &argument, const Reply &reply)
{
    const auto map = ChannelArguments::map(argument);
    const QVariant paths = map ? key(*map, "paths") : QVariant();
    // Qt can hold a list of texts as either type, and toList below turns a QStringList into a
    // QVariantList, so the loop needs to handle just one form.
    if (paths.typeId() != QMetaType::QVariantList && paths.typeId() != QMetaType::QStringList)
        return reply(invalidArgument("Paths required"));
    QVariantList answers;
    const QVariantList list = paths.toList();
    answers.reserve(list.size());
    for (const QVariant &entry : list) {
        const auto path = ChannelArguments::text(entry);
        // The empty message is never seen: any failure, an entry that is not text included,
        // becomes a null in the answer. Each entry thus still adds one element, and answer i
        // belongs to path i.
        const ChannelReply dates = path ? m_files->getFileDates(*path) : invalidArgument("");
        answers.append(dates.isSuccess() ? dates.value() : QVariant());
    }
    reply(ChannelReply::success(answers));
}

void ChannelDispatcher::stopAccessing(const QVariant &argument, const Reply &reply)
{
    reply(withText(argument, *m_files, &FileServices::stopAccessing, "Path required"));
}

void ChannelDispatcher::revealInFinder(const QVariant &argument, const Reply &reply)
{
    DesktopCalls *calls = desktop();
    // Availability is tested before the argument, so without desktop services even a malformed
    // call is answered as not implemented. renderPdfPage and geocodeAddress test the argument
    // first.
    reply(calls ? withText(argument, *calls, &DesktopCalls::revealInFinder, "Path required")
                : ChannelReply::notImplemented());
}

void ChannelDispatcher::copyToClipboard(const QVariant &argument, const Reply &reply)
{
    DesktopCalls *calls = desktop();
    reply(calls ? withText(argument, *calls, &DesktopCalls::copyToClipboard, "Path required")
                : ChannelReply::notImplemented());
}

// A path, or {"path", "step"}.
void ChannelDispatcher::moveToTrash(const QVariant &argument, const Reply &reply)
{
    // The plain text form is tried first. It has no place for a step, so stepOf gives such a call
    // a step of its own.
    std::optional<QString> path = ChannelArguments::text(argument);
    if (!path)
        path = textKey(ChannelArguments::map(argument), "path");
    if (!path)
        return reply(invalidArgument("Path required"));
    reply(m_files->moveToTrash(stepOf(argument), *path));
}

void ChannelDispatcher::renderPdfPage(const QVariant &argument, const Reply &reply)
{
    const auto map = ChannelArguments::map(argument);
    const auto path = textKey(map, "path");
    if (!path)
        return reply(invalidArgument("Path required"));
    DesktopCalls *calls = desktop();
    if (!calls)
        return reply(ChannelReply::notImplemented());
    // The path above came out of the map, so the dereference holds. A missing or unusable
    // "maxDimension" becomes 800.
    reply(calls->renderPdfPage(*path, ChannelArguments::maxDimension(key(*map, "maxDimension"))));
}

void ChannelDispatcher::convertHeicToJpeg(const QVariant &argument, const Reply &reply)
{
    DesktopCalls *calls = desktop();
    reply(calls ? withText(argument, *calls, &DesktopCalls::convertHeicToJpeg, "Path required")
                : ChannelReply::notImplemented());
}

void ChannelDispatcher::geocodeAddress(const QVariant &argument, const Reply &reply)
{
    const auto address = ChannelArguments::text(argument);
    if (!address)
        return reply(invalidArgument("Address string required"));
    // Fetched only after the address was read, so a bad argument does not cause the desktop
    // services to be made.
    DesktopCalls *calls = desktop();
    if (!calls)
        return reply(ChannelReply::notImplemented());
    // Answers later, from the search service's reply.
    calls->geocodeAddress(*address, reply);
}

void ChannelDispatcher::readImageMetadata(const QVariant &argument, const Reply &reply)
{
    reply(withText(argument, *m_images, &ImageServices::readImageMetadata, "Path required"));
}

void ChannelDispatcher::writeImageMetadata(const QVariant &argument, const Reply &reply)
{
    const auto map = ChannelArguments::map(argument);
    const auto path = textKey(map, "path");
    if (!path)
        return reply(invalidArgument("Path and metadata required"));
    // Title and caption are optional: a missing one, or one that is not text, is passed as
    // nothing, whereas an empty text is passed as an empty text. Only the path is required,
    // despite the wording of the refusal.
    reply(m_images->writeImageMetadata(stepOf(argument), *path,
                                       ChannelArguments::text(key(*map, "title")),
                                       ChannelArguments::text(key(*map, "caption"))));
}

} // namespace tarvik
