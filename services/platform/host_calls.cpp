/*
 * Gives each host call a typed method that packs its parameters into one QVariant, a bare string
 * or a map, and sends it over the native channel. Methods that take a journal step add it to their
 * map, so the host gets it with the change. The batches send one list and split the single reply
 * into one per entry, in the order sent. A few helpers only read replies or build paths and call
 * nothing.
 */
#include "services/platform/host_calls.h"

#include "services/platform/native_channel.h"

#include <QFileInfo>
#include <QVariantList>
#include <QVariantMap>

namespace tarvik {

// Every argument and call is a named local made before it is awaited: GCC 12
// destroys temporaries that share a full-expression with co_await twice. `send`
// copies its argument before it first waits, as the calls start at once, so the
// typed calls below hand it theirs and return its task without awaiting it.
namespace {

QCoro::Task<ChannelReply> send(const char *method, const QVariant &argument)
{
    const QString name = QString::fromLatin1(method);
    const QVariant value = argument;
    QCoro::Task<ChannelReply> call = NativeChannel::instance().call(name, value);
    co_return co_await call;
}

// A map argument with the step its change is recorded in.
QVariantMap inStep(QVariantMap argument, const JournalStepHandle &step)
{
    // A handle that gives no valid id leaves the key out instead of sending a null.
    if (const QVariant id = step.toVariant(); id.isValid())
        argument.insert(QStringLiteral("step"), id);
    return argument;
}

// A date that is not set has no key at all, so the host can tell it from a value. The single and
// the batch call share this map and so describe a change alike.
QVariantMap datesArgument(const HostCalls::DatesChange &change)
{
    QVariantMap argument{{QStringLiteral("path"), change.path}};
    if (change.created)
        argument.insert(QStringLiteral("created"), double(change.created->toMSecsSinceEpoch()));
    if (change.modified)
        argument.insert(QStringLiteral("modified"),
                        double(change.modified->toMSecsSinceEpoch()));
    // Sent as an integer because a double is exact only up to 2^53, about 9.0e15. Nanoseconds
    // since 1970 are now over 1.7e18 and would be rounded; the milliseconds above fit easily.
    if (change.modifiedNs)
        argument.insert(QStringLiteral("modifiedNs"), qlonglong(*change.modifiedNs));
    return argument;
}

// A batch's reply taken apart: each entry as the single call would have answered;
// a reply for the whole batch that is no list of `count` entries answers each alike.
QList<ChannelReply> eachReply(const ChannelReply &reply, qsizetype count)
{
    const QVariantList entries = reply.value().toList();
    if (!reply.isSuccess() || entries.size() != count) {
        // A success with the wrong number of entries cannot be matched to what was sent, so it is
        // turned into an error: three entries sent and two answered give three HOST_ERROR replies.
        // A reply that already failed is repeated as it is.
        const ChannelReply whole = reply.isSuccess()
            ? ChannelReply::error(QStringLiteral("HOST_ERROR"),
                                  QStringLiteral("The host answered with a list of the "
                                                 "wrong length"))
            : reply;
        // Either way the list has exactly `count` replies, so a caller may pair them with its
        // entries by index. For a count of 0 it is empty, even when the call failed.
        return QList<ChannelReply>(count, whole);
    }
    QList<ChannelReply> replies;
    for (const QVariant &entry : entries) {
        const QVariantMap map = entry.toMap();
        // The presence of "code" alone marks a failed entry. Otherwise its "path" becomes the
        // value, which is an invalid QVariant when the entry has none.
        replies.append(map.contains(QStringLiteral("code"))
                           ? ChannelReply::error(map.value(QStringLiteral("code")).toString(),
                                                 map.value(QStringLiteral("message")).toString())
                           : ChannelReply::success(map.value(QStringLiteral("path"))));
    }
    return replies;
}

// A batch call: the entries under `key`, each answered on its own. Its arguments
// are read before it first waits.
QCoro::Task<QList<ChannelReply>> sendEach(const char *method, const JournalStepHandle &step,
                                          const QString &key, const QVariantList &entries)
{
    // Taken now, because `entries` belongs to the caller and may be gone once the reply is there.
    const qsizetype count = entries.size();
    const QVariant argument = inStep({{key, entries}}, step);
    QCoro::Task<ChannelReply> call = send(method, argument);
    const ChannelReply reply = co_await call;
    co_return eachReply(reply, count);
}

} // namespace

QCoro::Task<ChannelReply> HostCalls::renameFile(const JournalStepHandle &step,
                                                const QString &oldPath, const QString &newPath)
{
    return send("renameFile", inStep({{QStringLiteral("oldPath"), oldPath},
                                      {QStringLiteral("newPath"), newPath}},
                                     step));
}

// Prefers the path the host reports over the one asked for. It does not look at the kind of reply:
// an error carries no value and so yields `newPath`, which means that the caller must check for
// success first.
QString HostCalls::renamedPath(const ChannelReply &reply, const QString &newPath)
{
    const QVariant value = reply.value();
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
        return value.toString();
    return newPath;
}

QCoro::Task<ChannelReply> HostCalls::moveToTrash(const JournalStepHandle &step,
                                                 const QString &path)
{
    return send("moveToTrash", inStep({{QStringLiteral("path"), path}}, step));
}

QCoro::Task<ChannelReply> HostCalls::getFileDates(const QString &path)
{
    return send("getFileDates", path);
}

// Nothing for a failed reply, a missing key or a value that is no integer.
std::optional<qint64> HostCalls::modifiedNs(const ChannelReply &dates)
{
    if (!dates.isSuccess())
        return std::nullopt;
    const QVariant value = dates.value().toMap().value(QStringLiteral("modifiedNs"));
    // Checked before converting, since toLongLong() would also accept a double, which may have
    // lost its last digits, or a string.
    const int type = value.typeId();
    if (type != QMetaType::LongLong && type != QMetaType::Int && type != QMetaType::ULongLong
        && type != QMetaType::UInt)
        return std::nullopt;
    return qint64(value.toLongLong());
}

// Sets the modification time from nanoseconds alone. The two QDateTime fields stay empty, as they
// hold no more than milliseconds and would lose the rest.
QCoro::Task<ChannelReply> HostCalls::keepModified(const JournalStepHandle &step,
                                                  const QString &path, qint64 modifiedNs)
{
    const QVariant argument =
        inStep(datesArgument({path, std::nullopt, std::nullopt, modifiedNs}), step);
    QCoro::Task<ChannelReply> call = send("setFileDates", argument);
    co_return co_await call;
}

QCoro::Task<ChannelReply> HostCalls::getFileDatesBatch(const QStringList &paths)
{
    // The reply is passed on whole, not split per entry as for the batches that go through
    // sendEach().
    return send("getFileDatesBatch", QVariantMap{{QStringLiteral("paths"), paths}});
}

QCoro::Task<ChannelReply> HostCalls::setFileDates(const JournalStepHandle &step,
                                                  const QString &path,
                                                  const std::optional<QDateTime> &created,
                                                  const std::optional<QDateTime> &modified)
{
    // The nanoseconds are left unset here, so the change carries at most the two dates in
    // milliseconds.
    return send("setFileDates", inStep(datesArgument({path, created, modified}), step));
}

QCoro::Task<QList<ChannelReply>> HostCalls::renameFiles(
    const JournalStepHandle &step, const QList<QPair<QString, QString>> &renames)
{
    QVariantList list;
    for (const auto &[oldPath, newPath] : renames)
        list.append(QVariantMap{{QStringLiteral("oldPath"), oldPath},
                                {QStringLiteral("newPath"), newPath}});
    // The list dies when this method returns, while the task may still be waiting. That works
    // because sendEach() starts at once and has its own copy before its first wait.
    return sendEach("renameFiles", step, QStringLiteral("renames"), list);
}

QCoro::Task<QList<ChannelReply>> HostCalls::setFileDatesBatch(const JournalStepHandle &step,
                                                              const QList<DatesChange> &changes)
{
    QVariantList list;
    // The list keeps the order of `changes`, so reply i belongs to change i.
    for (const DatesChange &change : changes)
        list.append(datesArgument(change));
    return sendEach("setFileDatesBatch", step, QStringLiteral("changes"), list);
}

QCoro::Task<ChannelReply> HostCalls::revealInFinder(const QString &path)
{
    return send("revealInFinder", path);
}

QCoro::Task<ChannelReply> HostCalls::copyToClipboard(const QString &path)
{
    return send("copyToClipboard", path);
}

QCoro::Task<ChannelReply> HostCalls::createBookmark(const QString &path)
{
    return send("createBookmark", path);
}

QCoro::Task<ChannelReply> HostCalls::resolveBookmark(const QString &bookmark)
{
    return send("resolveBookmark", bookmark);
}

QCoro::Task<ChannelReply> HostCalls::stopAccessing(const QString &path)
{
    return send("stopAccessing", path);
}

QCoro::Task<ChannelReply> HostCalls::convertHeicToJpeg(const QString &path)
{
    return send("convertHeicToJpeg", path);
}

QCoro::Task<ChannelReply> HostCalls::renderPdfPage(const QString &path, int maxDimension)
{
    return send("renderPdfPage", QVariantMap{{QStringLiteral("path"), path},
                                          {QStringLiteral("maxDimension"), maxDimension}});
}

QCoro::Task<ChannelReply> HostCalls::readImageMetadata(const QString &path)
{
    return send("readImageMetadata", path);
}

QCoro::Task<ChannelReply> HostCalls::writeImageMetadata(const JournalStepHandle &step,
                                                        const QString &path, const QString &title,
                                                        const std::optional<QString> &caption)
{
    QVariantMap argument{{QStringLiteral("path"), path}, {QStringLiteral("title"), title}};
    // No caption leaves the key out, while an empty one is sent as an empty string. The title is
    // sent in either case.
    if (caption)
        argument.insert(QStringLiteral("caption"), *caption);
    return send("writeImageMetadata", inStep(argument, step));
}

QCoro::Task<ChannelReply> HostCalls::geocodeAddress(const QString &address)
{
    return send("geocodeAddress", address);
}

QString HostCalls::siblingPath(const QString &path, const QString &name)
{
    // Works on the text of the path only; the file need not exist. "a.jpg" has the folder ".", so
    // its sibling is "./b.jpg".
    const QString folder = QFileInfo(path).path();
    // Only a file directly under the root gets here with a slash: "/a.jpg" has the folder "/", and
    // another slash would give "//b.jpg".
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

} // namespace tarvik
