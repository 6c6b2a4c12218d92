/*
 * Turns JPEG files left, right or by half and puts their dates back afterwards. The arguments are
 * checked first, then the files are loaded and one lambda is handed to CliFileLoop::run(), which
 * calls it for single files and tallies the outcomes. For one file the order is fixed: read the
 * dates, turn, restore the dates, print the line. The exit status comes from that tally, so one
 * failed file does not keep the others from being turned.
 */
#include "cli/rotate_command.h"

#include "cli/cli_file_loop.h"
#include "cli/cli_output.h"
#include "services/metadata/exif_service.h"
#include "services/metadata/jpeg_rotation.h"
#include "services/platform/host_calls.h"

#include <QVariantMap>

namespace tarvik {

namespace {

// Shared by configure(), which declares the option, and execute(), which asks for it, so both use
// the same spelling.
const QString kTag = QStringLiteral("tag");

// Matches the exact, case-sensitive words: "right" gives Turn::Right, while "Right" or "90" gives
// nullopt, which execute() reports as a usage error.
std::optional<JpegRotation::Turn> turnNamed(const QString &name)
{
    if (name == QLatin1String("left"))
        return JpegRotation::Turn::Left;
    if (name == QLatin1String("right"))
        return JpegRotation::Turn::Right;
    if (name == QLatin1String("180"))
        return JpegRotation::Turn::Half;
    return std::nullopt;
}

// Reads one date out of the reply map as milliseconds since the epoch. A missing or null entry
// becomes nullopt instead of 1970, so an unknown date is not mistaken for a real one. The cast
// drops fractions of a millisecond: 1500.7 becomes 1500.
std::optional<QDateTime> instant(const QVariantMap &dates, const char *key)
{
    const QVariant value = dates.value(QLatin1String(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(value.toDouble()));
}

} // namespace

QString RotateCommand::summary() const
{
    return QStringLiteral(
        "Turns JPEG images a quarter turn left or right, or half a turn.\n"
        "Without re-encoding where the picture's size allows it; the EXIF data (with\n"
        "its thumbnail turned too) and every other part of the file are kept, and so\n"
        "are the file's created and modified times. With --tag only the orientation\n"
        "tag is set, which turns the picture for viewers without touching its data.");
}

void RotateCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("direction"),
                                 QStringLiteral("left, right or 180."),
                                 QStringLiteral("left|right|180"));
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("The JPEG images."),
                                 QStringLiteral("file..."));
    parser.addOption(QCommandLineOption(
        kTag, QStringLiteral("Set the EXIF orientation instead of turning the pixels: lossless "
                             "at any size.")));
}

QCoro::Task<int> RotateCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    if (arguments.size() < 2)
        co_return usage(QStringLiteral("expects a direction and at least one file"));
    // Checked before any file is loaded, so a mistyped direction ends the command with nothing
    // changed.
    const std::optional<JpegRotation::Turn> turn = turnNamed(arguments.first());
    if (!turn)
        co_return usage(QStringLiteral("\"%1\" is no direction (use left, right or 180)")
                            .arg(arguments.first()));

    const bool tagOnly = parser.isSet(kTag);
    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(arguments.mid(1), false);
    // Returns nullopt for a file that is done, or the message for one that failed. It captures
    // execute()'s locals by reference, which holds because execute() awaits the loop before it
    // returns.
    const CliFileLoop::Step turnOne = [&](const FileItem &item)
        -> QCoro::Task<std::optional<QString>> {
        if (!ExifService::writesExif(item.name()))
            co_return item.name() + QStringLiteral(": only JPEG images are turned");
        // The dates have to be read before the turn, since writing the file changes its modified
        // time. If they can't be read the file is given up here, still unturned.
        QCoro::Task<ChannelReply> reading = HostCalls::getFileDates(item.path());
        const ChannelReply dates = co_await reading;
        if (!dates.isSuccess())
            co_return item.name() + QStringLiteral(": ") + dates.errorText();
        const JpegRotation::Result turned = JpegRotation::turnFile(step(), item.path(), *turn, tagOnly);
        if (!turned.error.isEmpty())
            co_return item.name() + QStringLiteral(": ") + turned.error;
        const QVariantMap before = dates.value().toMap();
        // An empty map means there is nothing to restore; the file then still counts as turned.
        if (!before.isEmpty()) {
            // The modified time to the nanosecond, as it was read.
            QCoro::Task<QList<ChannelReply>> restoring = HostCalls::setFileDatesBatch(
                step(), {{item.path(), instant(before, "created"), instant(before, "modified"),
                          HostCalls::modifiedNs(dates)}});
            // The batch holds one file, so its single reply is the front one.
            const ChannelReply restored = (co_await restoring).front();
            // The picture is already turned at this point, yet the file counts as failed and gets
            // no "turned" line; the message therefore says which half succeeded.
            if (!restored.isSuccess())
                co_return item.name() + QStringLiteral(": turned, but its dates were not put "
                                                       "back: ") + restored.errorText();
        }
        CliOutput::line((tagOnly ? QStringLiteral("orientation set: ") : QStringLiteral("turned: "))
                        + item.name()
                        + (turned.lossless ? QString()
                                           : QStringLiteral(" (encoded again: its size allows "
                                                            "no lossless turn; --tag turns it "
                                                            "without loss)")));
        co_return std::nullopt;
    };
    QCoro::Task<CliFileLoop::Tally> turning = CliFileLoop::run(entries, turnOne);
    const CliFileLoop::Tally tally = co_await turning;
    CliOutput::line(QStringLiteral("Turned %1 file%2, %3 failed")
                        .arg(tally.done)
                        .arg(tally.done == 1 ? "" : "s")
                        .arg(tally.failed));
    co_return tally.clean() ? succeeded : someFailed;
}

} // namespace tarvik
