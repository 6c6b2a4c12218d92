#include "cli/cli_output.h"

#include <cstdio>

void CliOutput::line(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

void CliOutput::json(const nlohmann::ordered_json &object)
{
    // Replacement characters instead of an exception for a name that is not
    // valid UTF-8 (QString already made it valid, this is belt and braces).
    const std::string text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

void CliOutput::error(const QString &text)
{
    std::fflush(stdout);
    const QByteArray bytes = QStringLiteral("tarvik-cli: %1\n").arg(text).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void CliOutput::flush()
{
    std::fflush(stdout);
}

QString CliOutput::localText(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString CliOutput::isoLocal(const QDateTime &dateTime, bool withMilliseconds)
{
    return dateTime.toLocalTime().toString(withMilliseconds
                                               ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                               : QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

nlohmann::ordered_json CliOutput::text(const std::optional<QString> &value)
{
    if (!value)
        return nullptr;
    return value->toStdString();
}
