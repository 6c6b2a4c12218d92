/*
 * Builds the three kinds of channel reply and their text form; each factory fills only the fields
 * of its own kind.
 */
#include "services/platform/channel_reply.h"

namespace tarvik {

ChannelReply ChannelReply::success(const QVariant &value)
{
    ChannelReply r;
    r.m_kind = Kind::Success;
    r.m_value = value;
    return r;
}

ChannelReply ChannelReply::error(const QString &code, const QString &message)
{
    ChannelReply r;
    r.m_kind = Kind::Error;
    r.m_code = code;
    r.m_message = message;
    return r;
}

ChannelReply ChannelReply::notImplemented()
{
    // A default-constructed reply already has this kind.
    return ChannelReply();
}

QString ChannelReply::errorText() const
{
    switch (m_kind) {
    case Kind::Success:
        return {};
    case Kind::Error:
        return m_code + QStringLiteral(": ") + m_message;
    // Leaves the switch for the shared return, which also covers a value outside the enum.
    case Kind::NotImplemented:
        break;
    }
    return QStringLiteral("No implementation found for this method");
}

} // namespace tarvik
