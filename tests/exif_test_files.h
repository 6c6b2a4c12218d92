#pragma once

// Test images for the EXIF tests: real JPEGs made with Qt, tags added with
// exiftool, and a few hand-built EXIF blocks for shapes exiftool will not write.

#include "services/platform/channel_transport.h"
#include "support/fixture_files.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <utility>
#include <vector>

using namespace tarvik;

namespace ExifTestFiles {

// A HEIF photo as heif-enc writes it (AVIF for a name ending .avif), with the
// given tags added by exiftool and its major brand then replaced by `brand`, as
// cameras write their own. Empty when a tool fails.
inline QString makeHeif(const QString &dir, const QString &name, const QStringList &exiftoolArgs,
                        const QByteArray &brand = {})
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const bool avif = name.endsWith(QLatin1String(".avif"), Qt::CaseInsensitive);
    const QString made = dir + QLatin1Char('/') + name + (avif ? ".made.avif" : ".made.heic");
    const QString path = dir + QLatin1Char('/') + name;
    if (!FixtureFiles::writeHeic(made, image)
        || (!exiftoolArgs.isEmpty() && !FixtureFiles::exiftool(made, exiftoolArgs)))
        return {};
    QByteArray bytes = FixtureFiles::read(made);
    QFile::remove(made);
    if (!brand.isEmpty()) {
        if (bytes.mid(4, 4) != "ftyp" || brand.size() != 4)
            return {};
        bytes.replace(8, 4, brand);
    }
    return FixtureFiles::write(path, bytes) ? path : QString();
}

// Every tag exiftool finds, numeric values as numbers, keyed "Group:Tag".
inline QJsonObject tags(const QString &path)
{
    const QByteArray json = FixtureFiles::exiftoolOutput(
        {QStringLiteral("-j"), QStringLiteral("-n"), QStringLiteral("-a"), QStringLiteral("-G1"),
         path});
    return QJsonDocument::fromJson(json).array().at(0).toObject();
}

// Names of the tags exiftool finds in one group ("GPS", "IFD0", ...).
inline QStringList tagsInGroup(const QJsonObject &all, const QString &group)
{
    QStringList names;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key().startsWith(group + QLatin1Char(':')))
            names << it.key().mid(group.size() + 1);
    }
    names.sort();
    return names;
}

// The raw value bytes of one tag as exiftool's verbose dump shows them, so that
// rationals can be checked exactly rather than as rounded decimals.
inline QByteArray rawTag(const QString &path, const QString &name)
{
    const QStringList lines = QString::fromUtf8(FixtureFiles::exiftoolOutput(
        {QStringLiteral("-v3"), path})).split(QLatin1Char('\n'));
    static const QRegularExpression hexLine(QStringLiteral("^[\\s|]*[0-9a-f]{4,}: ((?:[0-9a-f]{2} ?)+)"));
    QByteArray bytes;
    bool inTag = false;
    for (const QString &line : lines) {
        if (!inTag) {
            inTag = line.contains(QRegularExpression(QStringLiteral("\\)\\s+") + name
                                                     + QStringLiteral(" = ")));
            continue;
        }
        if (line.contains(QStringLiteral("- Tag 0x")))
            continue;
        const QRegularExpressionMatch match = hexLine.match(line);
        if (!match.hasMatch())
            break;
        bytes += QByteArray::fromHex(match.captured(1).remove(QLatin1Char(' ')).toLatin1());
    }
    return bytes;
}

// Big-endian unsigned rationals, as stored in an "MM" block.
inline QByteArray rationals(const std::vector<std::pair<quint32, quint32>> &values)
{
    QByteArray out;
    for (auto [num, den] : values) {
        for (quint32 v : {num, den}) {
            out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
        }
    }
    return out;
}

// A minimal big-endian TIFF structure: IFD0 with the given entries, optionally
// a GPS IFD. Values of more than four bytes go after the directories.
class TiffBuilder
{
public:
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 count;
        QByteArray value;
    };

    std::vector<Entry> ifd0;
    std::vector<Entry> gps;

    QByteArray build() const
    {
        QByteArray out("MM\0*\0\0\0\x08", 8);
        std::vector<Entry> first = ifd0;
        const bool hasGps = !gps.empty();
        if (hasGps)
            first.push_back({0x8825, 4, 1, QByteArray(4, '\0')}); // patched below
        const quint32 ifd0Size = 2 + 12 * quint32(first.size()) + 4;
        const quint32 gpsOffset = 8 + ifd0Size;
        const quint32 gpsSize = hasGps ? 2 + 12 * quint32(gps.size()) + 4 : 0;
        quint32 dataOffset = gpsOffset + gpsSize;
        QByteArray data;
        auto directory = [&](const std::vector<Entry> &entries, bool patchGps) {
            QByteArray dir;
            appendShort(dir, quint16(entries.size()));
            for (const Entry &e : entries) {
                appendShort(dir, e.tag);
                appendShort(dir, e.type);
                appendLong(dir, e.count);
                if (patchGps && e.tag == 0x8825) {
                    appendLong(dir, gpsOffset);
                } else if (e.value.size() <= 4) {
                    dir.append(e.value.leftJustified(4, '\0'));
                } else {
                    appendLong(dir, dataOffset + quint32(data.size()));
                    data.append(e.value);
                    if (data.size() % 2)
                        data.append('\0');
                }
            }
            appendLong(dir, 0);
            return dir;
        };
        out += directory(first, true);
        if (hasGps)
            out += directory(gps, false);
        return out + data;
    }

    static void appendShort(QByteArray &out, quint16 v)
    {
        out.append(char(v >> 8)).append(char(v));
    }
    static void appendLong(QByteArray &out, quint32 v)
    {
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    }
    static Entry ascii(quint16 tag, const QByteArray &text)
    {
        return {tag, 2, quint32(text.size() + 1), text + '\0'};
    }
};

// Puts a raw EXIF payload (after "Exif\0\0") directly after a JPEG's SOI.
inline QByteArray withExifSegment(const QByteArray &jpeg, const QByteArray &tiff)
{
    const int length = 2 + 6 + int(tiff.size());
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF));
    segment.append("Exif\0\0", 6).append(tiff);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// A channel transport that records calls and answers each from a script,
// always later from the event loop as the real host does.
class ScriptedTransport : public ChannelTransport
{
public:
    struct Call
    {
        QString method;
        QVariant argument;
    };
    QList<Call> calls;
    ChannelReply nextReply = ChannelReply::notImplemented();

    void send(const QString &method, const QVariant &argument, ReplyHandler onReply) override
    {
        calls.append({method, argument});
        QTimer::singleShot(0, [reply = nextReply, onReply] { onReply(reply); });
    }
};

} // namespace ExifTestFiles
