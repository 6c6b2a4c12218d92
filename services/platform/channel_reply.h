#pragma once

#include <QString>
#include <QVariant>

namespace tarvik {

// One answer of the native services channel: a success value, an error with
// code/message/details, or not-implemented. Values are Qt value types (QString,
// QVariantMap, double, qint64, bool, or an invalid QVariant for null), which are
// implicitly shared and safe to hand between threads.
class ChannelReply
{
public:
    enum class Kind { Success, Error, NotImplemented };

    static ChannelReply success(const QVariant &value = {});
    static ChannelReply error(const QString &code, const QString &message);
    static ChannelReply notImplemented();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::Success; }
    bool isError() const { return m_kind == Kind::Error; }
    bool isNotImplemented() const { return m_kind == Kind::NotImplemented; }

    const QVariant &value() const { return m_value; }
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    // Always null from this host; kept so the reply carries all three error fields.
    const QVariant &details() const { return m_details; }

    // The text form used in notifications: "CODE: message" for an error,
    // "not implemented: <method>" style text for a missing handler.
    QString errorText() const;

private:
    Kind m_kind = Kind::NotImplemented;
    QVariant m_value;
    QString m_code;
    QString m_message;
    QVariant m_details;
};

} // namespace tarvik
