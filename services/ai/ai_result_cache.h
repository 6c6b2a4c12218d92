#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tarvik {

// The answers the model gave for photos, so that a run over photos already
// analysed with the same inputs sends none of them again. Each answer is one
// small file named by its key (a hash of the photo's content and of every input
// that shapes the answer); the folder is kept under a size, oldest first. A
// file that cannot be read, or comes from another format, counts as absent and
// is replaced by the next answer.
class AiResultCache
{
public:
    static constexpr qint64 defaultMaxBytes = 50 * 1024 * 1024;
    static constexpr int format = 1;

    explicit AiResultCache(QString folder = defaultFolder(), qint64 maxBytes = defaultMaxBytes);

    // The user's cache folder, shared by the window and the command line.
    static QString defaultFolder();

    // SHA-256 of the file's bytes; nothing when it cannot be read. Blocking.
    static std::optional<QByteArray> contentHash(const QString &path);
    // One key of its parts; a part's length goes with it, so no two lists meet.
    static QByteArray key(const QStringList &parts);

    std::optional<QString> find(const QByteArray &key) const;
    // A failure to write costs the cache entry and nothing else.
    void store(const QByteArray &key, const QString &answer) const;

private:
    QString pathOf(const QByteArray &key) const;
    void trim() const;

    QString m_folder;
    qint64 m_maxBytes;
};

} // namespace tarvik
