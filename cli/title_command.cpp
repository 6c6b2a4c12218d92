/*
 * Writes a title, and a caption if one is given, into a single image. The command is a chain of
 * checks that ends at the first failure: the argument count, loading the file, whether its type
 * takes metadata, and last the host's own answer to the write. Nothing is sent to the host until
 * the earlier checks have passed.
 */
#include "cli/title_command.h"

#include "cli/cli_file_items.h"
#include "cli/cli_output.h"
#include "services/metadata/exif_service.h"
#include "services/platform/host_calls.h"

#include <QFileInfo>
#include <QVariantMap>

namespace tarvik {

namespace {

// Shared by configure and execute, so the option that is registered is the one looked up.
const QString kCaption = QStringLiteral("caption");

} // namespace

QString TitleCommand::summary() const
{
    return QStringLiteral(
        "Writes an image's title and caption.\n"
        "The title goes into the IPTC headline and the description, the caption into the\n"
        "IPTC caption, as the AI rename flow does.");
}

void TitleCommand::configure(QCommandLineParser &parser)
{
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A JPEG, PNG, TIFF or HEIC image."));
    parser.addPositionalArgument(QStringLiteral("title"), QStringLiteral("The title."));
    parser.addOption(QCommandLineOption(kCaption, QStringLiteral("The caption."),
                                        QStringLiteral("text")));
}

QCoro::Task<int> TitleCommand::execute(const QCommandLineParser &parser)
{
    const QStringList arguments = positional(parser);
    // The parser only documents positional arguments and doesn't count them, so an unquoted title
    // of two words arrives as three arguments and stops here.
    if (arguments.size() != 2)
        co_return usage(QStringLiteral("expects a file and a title"));

    // Only the first argument is a path; the title must not be loaded as a file.
    const QStringList file = arguments.mid(0, 1);
    const QList<CliFileItems::Entry> entries = co_await CliFileItems::load(file, false);
    // Relies on one entry coming back for the one path, even on failure, since first() needs a
    // non-empty list.
    const CliFileItems::Entry &entry = entries.first();
    if (!entry.item) {
        CliOutput::error(entry.error);
        co_return someFailed;
    }
    if (!ExifService::takesMetadata(entry.item->name())) {
        CliOutput::error(entry.item->name() + QStringLiteral(": titles can only be written to "
                                                             "JPEG, PNG, TIFF and HEIC images"));
        co_return someFailed;
    }

    // Asked of the host directly rather than through the EXIF service, whose
    // title write reports nothing: here the host's refusal has to reach the user.
    std::optional<QString> caption;
    // An option that was not given leaves the caption unset, which stays distinct from one given
    // as empty text.
    if (parser.isSet(kCaption))
        caption = value(parser, kCaption);
    QCoro::Task<ChannelReply> writing =
        HostCalls::writeImageMetadata(step(), entry.item->path(), arguments[1], caption);
    const ChannelReply reply = co_await writing;
    if (!reply.isSuccess()) {
        CliOutput::error(entry.item->name() + QStringLiteral(": ") + reply.errorText());
        co_return someFailed;
    }
    CliOutput::line(QStringLiteral("title written: ") + entry.item->name());
    co_return succeeded;
}

} // namespace tarvik
