/*
 * Derives what can be said about a folder entry from its six stored facts: extension, image kind,
 * type and size text, and the date its name begins with. Nothing derived is cached, so each call
 * works from the stored fields again and no order of calls matters. Where a static twin exists, it
 * gives code that holds just a name the same answer as the member. Date questions go through
 * nameDateOf, which turns a parsed prefix into a date plus its granularity; disagrees then
 * compares no more of that date than the granularity covers.
 */
#include "models/file_item.h"

#include "models/local_calendar.h"
#include "models/name_date_prefix.h"

#include <algorithm>

namespace tarvik {


FileItem::FileItem(QString path, QString name, qint64 size, QDateTime created, QDateTime modified,
                   bool isDirectory)
    : m_path(std::move(path)),
      m_name(std::move(name)),
      m_size(size),
      m_created(std::move(created)),
      m_modified(std::move(modified)),
      m_isDirectory(isDirectory)
{
}

// Entries must be lower case and include the dot: lookups compare exactly against the result of
// extensionOf, so "JPG" here would never match. The list is built on the first call and the
// returned reference stays valid after it.
const QStringList &FileItem::imageExtensions()
{
    // Canon and Sony cameras name their HEIF photos .HIF.
    static const QStringList list{
        QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".png"),
        QStringLiteral(".tiff"), QStringLiteral(".tif"),  QStringLiteral(".gif"),
        QStringLiteral(".bmp"),  QStringLiteral(".heic"), QStringLiteral(".heif"),
        QStringLiteral(".hif"),  QStringLiteral(".webp")};
    return list;
}

// Narrower than imageExtensions: .heic, .heif, .hif and .webp are missing, so such a file is an
// image but not previewable.
const QStringList &FileItem::previewableExtensions()
{
    static const QStringList list{
        QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
        QStringLiteral(".tiff"), QStringLiteral(".tif"), QStringLiteral(".gif"),
        QStringLiteral(".bmp")};
    return list;
}

QString FileItem::extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at index 0 starts a hidden name rather than an extension, so ".jpg" gives an empty
    // string and is no image. The last dot decides: "a.tar.gz" gives ".gz".
    if (dot <= 0)
        return {};
    return name.mid(dot).toLower();
}

bool FileItem::isImageName(const QString &name)
{
    return imageExtensions().contains(extensionOf(name));
}

QString FileItem::extension() const
{
    return extensionOf(m_name);
}

bool FileItem::isHeif() const
{
    const QString ext = extension();
    return ext == QLatin1String(".heic") || ext == QLatin1String(".heif");
}

bool FileItem::isImage() const
{
    return imageExtensions().contains(extension());
}

bool FileItem::isPreviewable() const
{
    return previewableExtensions().contains(extension());
}

QString FileItem::type() const
{
    return typeOf(m_name, m_isDirectory);
}

QString FileItem::typeOf(const QString &name, bool isDirectory)
{
    // Tested before the name is looked at, so a folder called "trip.jpg" is still a Folder.
    if (isDirectory)
        return QStringLiteral("Folder");
    // The known extensions are plain ASCII, and no other character lower-cases to
    // one of their letters, so they are told apart without a lower-case copy.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The same rule as in extensionOf; change both together, or type and extension will contradict
    // each other.
    if (dot <= 0)
        return QStringLiteral("File");
    const QStringView ext = QStringView(name).mid(dot + 1);
    // Folds only A to Z of the name's extension, so the known text passed in must be lower case.
    // The length test comes first because the loop indexes both texts by the same i.
    const auto is = [ext](QLatin1StringView known) {
        if (ext.size() != known.size())
            return false;
        for (qsizetype i = 0; i < ext.size(); ++i) {
            char16_t c = ext[i].unicode();
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c + (u'a' - u'A'));
            if (c != char16_t(known[i].unicode()))
                return false;
        }
        return true;
    };
    using namespace Qt::Literals::StringLiterals;
    if (is("jpg"_L1) || is("jpeg"_L1))
        return QStringLiteral("JPEG Image");
    if (is("png"_L1))
        return QStringLiteral("PNG Image");
    if (is("tiff"_L1) || is("tif"_L1))
        return QStringLiteral("TIFF Image");
    if (is("heic"_L1))
        return QStringLiteral("HEIC Image");
    if (is("gif"_L1))
        return QStringLiteral("GIF Image");
    if (is("pdf"_L1))
        return QStringLiteral("PDF Document");
    if (is("mp4"_L1) || is("mov"_L1))
        return QStringLiteral("Video");
    // Any other extension is shown in upper case: "notes.txt" becomes "TXT File". The buffer
    // starts uninitialised, so the loop and the copy_n after it must together fill exactly the
    // extension's length plus the five characters of " File". A non-ASCII character abandons the
    // buffer and takes the slower QString route.
    QString text(ext.size() + 5, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    for (const QChar c : ext) {
        // Lower case first, as the extension is everywhere else: the two differ
        // for a few letters (the Kelvin sign upper-cases to itself, lower-cases
        // to "k").
        if (c.unicode() >= 0x80)
            return name.mid(dot).toLower().mid(1).toUpper() + QStringLiteral(" File");
        const char16_t u = c.unicode();
        *out++ = u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
    }
    std::copy_n(u" File", 5, out);
    return text;
}

QString FileItem::formatSize(qint64 bytes)
{
    static const char *const units[] = {" KB", " MB", " GB"};
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // unit picks the suffix and shift is the matching power of two, so the two must be set as a
    // pair. The larger threshold is tested first.
    int unit = 0;
    int shift = 10;
    if (bytes >= (qint64(1) << 30)) {
        unit = 2;
        shift = 30;
    } else if (bytes >= (qint64(1) << 20)) {
        unit = 1;
        shift = 20;
    }
    // bytes / 2^shift rounded to a tenth, halves up, in exact integer arithmetic:
    // a double's own rounding would turn 1.25 into 1.2.
    const unsigned __int128 scaled = (unsigned __int128)bytes * 10 + ((unsigned __int128)1 << (shift - 1));
    // For 1280 bytes, 12800 + 512 = 13312, and shifting by 10 leaves 13 tenths, shown as "1.3 KB".
    // The 128-bit type is there because a large size times ten would not fit in 64 bits.
    const qint64 tenths = qint64(scaled >> shift);
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10)
        + QLatin1String(units[unit]);
}

QString FileItem::formattedSize() const
{
    return formattedSizeOf(m_size, m_isDirectory);
}

QString FileItem::formattedSizeOf(qint64 size, bool isDirectory)
{
    if (isDirectory)
        return QStringLiteral("--");
    return formatSize(size);
}

// Fills in what a coarse prefix leaves open with a mid-period date: the 15th for a month, 1 July
// for a year. The granularity travels with the date so that callers can tell such a filler from a
// real day.
std::optional<FileItem::NameDate> FileItem::nameDateOf(const QString &name)
{
    const std::optional<NameDatePrefix> prefix = NameDatePrefix::of(name);
    if (!prefix)
        return std::nullopt;
    switch (prefix->granularity()) {
    case DateGranularity::day:
        return NameDate{LocalCalendar::normalisedDate(prefix->year(), prefix->month(),
                                                      prefix->day()),
                        DateGranularity::day};
    case DateGranularity::month:
        return NameDate{LocalCalendar::normalisedDate(prefix->year(), prefix->month(), 15),
                        DateGranularity::month};
    case DateGranularity::year:
        break;
    }
    // Reached only by a year prefix, as the other cases have returned. 1800 and 2100 still count
    // as dates; 1799 or 2101 means the name has none.
    if (prefix->year() < 1800 || prefix->year() > 2100)
        return std::nullopt;
    return NameDate{QDate(prefix->year(), 7, 1), DateGranularity::year};
}

std::optional<QDateTime> FileItem::fileNameDate() const
{
    return fileNameDateOf(m_name);
}

// Gives midnight of the date from nameDateOf, including its filler day. A caller that must know
// how exact the result is has to ask for the granularity as well.
std::optional<QDateTime> FileItem::fileNameDateOf(const QString &name)
{
    if (const auto found = nameDateOf(name))
        return LocalCalendar::localDateTime(found->date, QTime(0, 0));
    return std::nullopt;
}

std::optional<DateGranularity> FileItem::fileNameDateGranularity() const
{
    if (const auto found = nameDateOf(m_name))
        return found->granularity;
    return std::nullopt;
}

bool FileItem::hasDateDiscrepancy() const
{
    const auto found = nameDateOf(m_name);
    if (!found)
        return false;
    // Listed items carry local wall-clock dates already (local time or the
    // system's zone); only other forms need converting.
    const Qt::TimeSpec spec = m_created.timeSpec();
    // The calendar day depends on the zone: 23:30 UTC on 1 March is already 2 March at +02:00, and
    // comparing the UTC day would report a false discrepancy.
    const QDate created = spec == Qt::LocalTime || spec == Qt::TimeZone
        ? m_created.date()
        : m_created.toLocalTime().date();
    return disagrees(*found, created);
}

bool FileItem::hasDateDiscrepancy(const QString &name, const QDate &created)
{
    const auto found = nameDateOf(name);
    return found && disagrees(*found, created);
}

// Compares from year down to day and stops at the prefix's granularity, so filler days never
// count. A May 2023 prefix agrees with 28 May 2023, though its stored date is the 15th.
bool FileItem::disagrees(const NameDate &found, const QDate &created)
{
    const QDate named = found.date;
    if (named.year() != created.year())
        return true;
    if (found.granularity == DateGranularity::year)
        return false;
    if (named.month() != created.month())
        return true;
    if (found.granularity == DateGranularity::month)
        return false;
    return named.day() != created.day();
}

QString FileItem::stripDatePrefixFrom(const QString &name)
{
    return NameDatePrefix::stripped(name);
}

QString FileItem::stripDatePrefix() const
{
    return stripDatePrefixFrom(m_name);
}

} // namespace tarvik
