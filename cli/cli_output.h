#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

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

    // Local wall-clock forms: "yyyy-MM-dd HH:mm:ss" for people, ISO 8601 without
    // offset for JSON (with milliseconds when `withMilliseconds`).
    static QString localText(const QDateTime &dateTime);
    static QString isoLocal(const QDateTime &dateTime, bool withMilliseconds);
    static nlohmann::ordered_json text(const std::optional<QString> &value);
};
