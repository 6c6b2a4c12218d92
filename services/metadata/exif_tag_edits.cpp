/*
 * Collects the tag changes of one EXIF write before anything touches a file. The setters encode
 * their values as big-endian bytes with a TIFF type and count, and hand them to `put`, which keeps
 * the list at one edit per key. Group removals and a new thumbnail are held beside that list, and
 * `touches` answers from all three.
 */
#include "services/metadata/exif_tag_edits.h"

#include <QtEndian>

namespace tarvik {

namespace {

template<typename T>
void appendBig(QByteArray &out, T value)
{
    char bytes[sizeof(T)];
    qToBigEndian(value, bytes);
    out.append(bytes, sizeof(T));
}

} // namespace

void ExifTagEdits::put(Edit edit)
{
    // Dropping the old edit first keeps keys unique; the replacement goes to the end of the list,
    // so an edit's position shows when its key was last set.
    m_edits.removeIf([&](const Edit &e) { return e.key == edit.key; });
    m_edits.append(std::move(edit));
}

void ExifTagEdits::setText(const std::string &key, const QString &text)
{
    // Characters outside Latin-1 do not survive this conversion.
    QByteArray data = text.toLatin1();
    data.append('\0');
    put({key, false, Type::Ascii, quint32(data.size()), data});
}

void ExifTagEdits::setBytes(const std::string &key, const QList<quint8> &values)
{
    QByteArray data;
    for (quint8 v : values)
        data.append(char(v));
    put({key, false, Type::Byte, quint32(values.size()), data});
}

void ExifTagEdits::setUndefined(const std::string &key, const QByteArray &bytes)
{
    put({key, false, Type::Undefined, quint32(bytes.size()), bytes});
}

void ExifTagEdits::setShorts(const std::string &key, const QList<quint16> &values)
{
    QByteArray data;
    for (quint16 v : values)
        appendBig(data, v);
    put({key, false, Type::Short, quint32(values.size()), data});
}

void ExifTagEdits::setLongs(const std::string &key, const QList<quint32> &values)
{
    QByteArray data;
    for (quint32 v : values)
        appendBig(data, v);
    put({key, false, Type::Long, quint32(values.size()), data});
}

void ExifTagEdits::setRationals(const std::string &key,
                                const QList<std::pair<quint32, quint32>> &values)
{
    QByteArray data;
    for (const auto &[numerator, denominator] : values) {
        appendBig(data, numerator);
        // Numerator then denominator, 8 bytes a pair, while the count is of pairs: one value gives
        // count 1 and 8 bytes of data.
        appendBig(data, denominator);
    }
    put({key, false, Type::Rational, quint32(values.size()), data});
}

void ExifTagEdits::remove(const std::string &key)
{
    // A removal is an edit too, so it replaces an earlier set of the same key, and a later set
    // replaces it.
    put({key, true, Type::Ascii, 0, {}});
}

void ExifTagEdits::removeGroup(const std::string &group)
{
    if (!m_removedGroups.contains(group))
        m_removedGroups.append(group);
}

void ExifTagEdits::setThumbnail(const QByteArray &jpeg)
{
    m_thumbnail = jpeg;
}

bool ExifTagEdits::isEmpty() const
{
    return m_edits.isEmpty() && m_removedGroups.isEmpty() && !m_thumbnail;
}

bool ExifTagEdits::touches(const std::string &key, const std::string &group) const
{
    if (m_removedGroups.contains(group))
        return true;
    // A new thumbnail changes its offset and length tags although no edit names them.
    if (m_thumbnail
        && (key == "Exif.Thumbnail.JPEGInterchangeFormat"
            || key == "Exif.Thumbnail.JPEGInterchangeFormatLength"))
        return true;
    for (const Edit &edit : m_edits) {
        if (edit.key == key)
            return true;
    }
    return false;
}

int ExifTagEdits::unitSize(Type type)
{
    switch (type) {
    case Type::Short: return 2;
    // For rationals this is the size of one half, the unit in which bytes are swapped, so count
    // times this size is only half of their data.
    case Type::Long: case Type::Rational: case Type::SRational: return 4;
    case Type::Byte: case Type::Ascii: case Type::Undefined: return 1;
    }
    return 1;
}

} // namespace tarvik
