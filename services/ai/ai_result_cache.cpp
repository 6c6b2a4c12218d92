/*
 * Keeps answers on disk as one JSON file per key. contentHash() and key() produce hex SHA-256
 * strings that also serve as file names, store() writes an entry and then trims the folder, and
 * find() checks an entry before returning its answer. Trouble with reading or writing shows only
 * as an absent entry, never as an error to the caller.
 */
#include "services/ai/ai_result_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarvik {

namespace {

// An answer is a few hundred bytes; anything far larger is not ours.
constexpr qint64 maxEntryBytes = 1024 * 1024;

} // namespace

AiResultCache::AiResultCache(QString folder, qint64 maxBytes)
    : m_folder(std::move(folder)), m_maxBytes(maxBytes)
{
}

QString AiResultCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
           + QStringLiteral("/tarvik/ai-results");
}

std::optional<QByteArray> AiResultCache::contentHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return hash.result().toHex();
}

QByteArray AiResultCache::key(const QStringList &parts)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &part : parts) {
        const QByteArray bytes = part.toUtf8();
        // The length prefix keeps the parts apart: "ab", "c" hashes as 2:ab1:c, while "a", "bc"
        // hashes as 1:a2:bc.
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return hash.result().toHex();
}

QString AiResultCache::pathOf(const QByteArray &key) const
{
    return m_folder + u'/' + QString::fromLatin1(key) + QStringLiteral(".json");
}

std::optional<QString> AiResultCache::find(const QByteArray &key) const
{
    QFile file(pathOf(key));
    // The size is checked before readAll(), so an oversized file is not loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxEntryBytes)
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // With exceptions off, broken JSON yields a discarded value, which fails the is_object() test
    // below.
    const auto json = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(),
                                            nullptr, false);
    // The null defaults make a missing or wrongly typed field compare unequal instead of throwing.
    if (!json.is_object() || json.value("format", nlohmann::json()) != format
        || json.value("key", nlohmann::json()) != key.toStdString() || !json.contains("answer")
        || !json["answer"].is_string())
        return std::nullopt;
    return QString::fromStdString(json["answer"].get<std::string>());
}

void AiResultCache::store(const QByteArray &key, const QString &answer) const
{
    if (!QDir().mkpath(m_folder))
        return;
    nlohmann::json json;
    json["format"] = format;
    json["key"] = key.toStdString();
    json["answer"] = answer.toStdString();
    // Invalid UTF-8 is replaced, since dump() would throw on it by default.
    const QByteArray bytes = QByteArray::fromStdString(
        json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    if (bytes.size() > maxEntryBytes)
        return;
    // QSaveFile replaces the target only on commit(), so a write that fails halfway leaves an
    // earlier entry intact.
    QSaveFile file(pathOf(key));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return;
    trim();
}

void AiResultCache::trim() const
{
    QFileInfoList entries = QDir(m_folder).entryInfoList({QStringLiteral("*.json")}, QDir::Files);
    qint64 total = 0;
    for (const QFileInfo &entry : entries)
        total += entry.size();
    if (total <= m_maxBytes)
        return;
    std::sort(entries.begin(), entries.end(), [](const QFileInfo &a, const QFileInfo &b) {
        // find() does not touch the file time, so age counts from when an answer was stored, not
        // from its last use.
        return a.lastModified() < b.lastModified();
    });
    for (const QFileInfo &entry : entries) {
        if (total <= m_maxBytes)
            break;
        // A file that cannot be removed still counts, so the loop goes on to the next oldest.
        if (QFile::remove(entry.filePath()))
            total -= entry.size();
    }
}

} // namespace tarvik
