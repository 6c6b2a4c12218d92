/*
 * Installs the desktop services and a host channel into NativeChannel's instance. The destructor
 * body runs before members are destroyed, so the channel is uninstalled while it still exists.
 */
#include "support/host_fixture.h"

#include "host/desktop/desktop_services.h"
#include "services/platform/native_channel.h"

#include <QCoroTask>

using namespace tarvik;

HostFixture::HostFixture()
{
    // The window's host: its desktop calls too.
    DesktopServices::install();
    m_channel = std::make_unique<HostChannel>();
    NativeChannel::instance().install(m_channel.get());
}

HostFixture::~HostFixture()
{
    NativeChannel::instance().install(nullptr);
}

ChannelReply HostFixture::call(const QString &method, const QVariant &argument)
{
    return QCoro::waitFor(NativeChannel::instance().call(method, argument));
}
