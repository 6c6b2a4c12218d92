#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <string>
#include <utility>

namespace tarvik {

// The tags one EXIF write sets or removes, named by their exiv2 keys
// ("Exif.Photo.DateTimeOriginal"); tags of IFD0 ("Image"), the Exif IFD
// ("Photo"), the GPS IFD ("GPSInfo") and the thumbnail's IFD1 ("Thumbnail").
// Values are kept as TIFF types with their bytes in big-endian order; the
// editor turns them into the block's own order. A later edit of the same key
// replaces an earlier one.
class ExifTagEdits
{
public:
    enum class Type : quint16 {
        Byte = 1,
        Ascii = 2,
        Short = 3,
        Long = 4,
        Rational = 5,
        Undefined = 7,
        SRational = 10,
    };

    struct Edit
    {
        std::string key;
        bool remove = false;
        Type type = Type::Ascii;
        quint32 count = 0;
        QByteArray data; // big-endian
    };

    // ASCII with its terminating NUL, so "N" has the count 2 the standard asks.
    void setText(const std::string &key, const QString &text);
    void setBytes(const std::string &key, const QList<quint8> &values);
    void setUndefined(const std::string &key, const QByteArray &bytes);
    void setShorts(const std::string &key, const QList<quint16> &values);
    void setLongs(const std::string &key, const QList<quint32> &values);
    void setRationals(const std::string &key, const QList<std::pair<quint32, quint32>> &values);
    void remove(const std::string &key);
    // Every tag of `group` ("GPSInfo") that this list does not set goes.
    void removeGroup(const std::string &group);
    // A new embedded thumbnail (a JPEG) in place of the old one.
    void setThumbnail(const QByteArray &jpeg);

    const QList<Edit> &edits() const { return m_edits; }
    const QList<std::string> &removedGroups() const { return m_removedGroups; }
    const std::optional<QByteArray> &thumbnail() const { return m_thumbnail; }
    bool isEmpty() const;

    // True for a tag this list sets or removes: the one kind of change the
    // check of a written block lets through.
    bool touches(const std::string &key, const std::string &group) const;

    // The size of one component of `type` in bytes, and of the values in total.
    static int unitSize(Type type);

private:
    void put(Edit edit);

    QList<Edit> m_edits;
    QList<std::string> m_removedGroups;
    std::optional<QByteArray> m_thumbnail;
};

} // namespace tarvik
