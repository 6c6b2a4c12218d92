#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <array>
#include <optional>

namespace tarvik {

// The desktop's shared store of thumbnails: PNGs under $XDG_CACHE_HOME/thumbnails,
// in a folder per size, named by the MD5 of the file's URI and stating the file's
// URI and modification time, so that a changed file's thumbnail is known stale.
// File managers read and write the same store: what either made serves both.
//
// Every entry is checked before use and replaced when it does not hold; a store
// that cannot be written is simply not written. Thread-safe (no state beyond the
// folder): the decoding threads use it directly.
class ThumbnailCache
{
public:
    // The folders' sizes: "normal", "large" and "x-large" thumbnails fit these squares.
    static constexpr std::array<int, 3> sizes = {128, 256, 512};

    // The file as it is now, as its entries must state it.
    struct Source
    {
        QString uri;
        qint64 mtime = 0; // whole seconds, as the file managers compare it
        qint64 size = 0;
    };

    struct Lookup
    {
        QImage image;        // a stored thumbnail that serves, or null
        bool failed = false; // a recorded failure: the file gave no thumbnail
    };

    // `root` is the thumbnails folder; an empty root means no store at all.
    explicit ThumbnailCache(QString root = defaultRoot());

    static QString defaultRoot();
    QString root() const { return m_root; }
    // Where this program records the files that gave no thumbnail.
    QString failureFolder() const;

    // The file's entry, when the file is a readable regular file that the store
    // takes: not one of the store's own files.
    std::optional<Source> describe(const QString &path) const;

    // The stored thumbnail of `source` whose shorter side reaches `minSide` pixels
    // (or that holds the picture at its full size), from the smallest folder up.
    Lookup find(const Source &source, int minSide) const;

    // The folder size whose thumbnail of a `picture`-sized picture has a shorter
    // side of at least `minSide`; 0 when none has.
    static int sizeFor(QSize picture, int minSide);

    // Stores `thumbnail` (already fitted to `folderSize`) of a picture of `picture`
    // pixels. False when the store cannot be written.
    bool store(const Source &source, int folderSize, const QImage &thumbnail,
               QSize picture) const;
    // Records that the file gives no thumbnail, so that it is not decoded again
    // until it changes.
    bool storeFailure(const Source &source) const;
    // Removes every entry of the file: for a change that keeps its modification time.
    void forget(const QString &path) const;

    // The URI the file managers name the file by ("file://" and the escaped path).
    static QString uriOf(const QString &absolutePath);
    // The entry's file name: the MD5 of the URI in hex, and ".png".
    static QString entryName(const QString &uri);

private:
    QString folderFor(int size) const;
    bool write(const QString &folder, const QString &name, QImage image) const;

    QString m_root;
};

} // namespace tarvik
