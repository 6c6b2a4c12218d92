#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace tarvik {

class LocalClock;

// Where the command line writes: results to standard output, one line at a time
// through a large buffer (a listing of ten thousand entries is one write, not ten
// thousand), and messages to standard error.
class CliOutput
{
public:
    static void line(const QString &text);
    static void json(const nlohmann::ordered_json &object);
    // "tarvik-cli: <text>" on standard error; results printed so far go out first
    // so the two streams stay in order on a terminal.
    static void error(const QString &text);
    static void flush();
    // Lines already laid out in UTF-8 (a listing builds its own, many at a time).
    static void write(std::string_view bytes);

    // Local wall-clock forms: "yyyy-MM-dd HH:mm:ss" for people, ISO 8601 without
    // offset for JSON (with milliseconds when `withMilliseconds`).
    static QString localText(const QDateTime &dateTime);
    static QString isoLocal(const QDateTime &dateTime, bool withMilliseconds);
    // Appends what localText (`separator` ' ') or isoLocal ('T') gives for the
    // local date-time of the instant in the clock's zone.
    static void appendLocal(std::string &out, qint64 msecsSinceEpoch, LocalClock &clock,
                            char separator, bool withMilliseconds);
    // Appends the text as UTF-8.
    static void appendUtf8(std::string &out, QStringView text);
    static nlohmann::ordered_json text(const std::optional<QString> &value);
    // "1 file", "3 files": the command line speaks English only.
    static QString plural(int count, const QString &word);
};

} // namespace tarvik
