#include "screens/date_flow_host.h"

QCoro::Task<> DateFlowHost::relist(QPointer<QObject> owner, QStringList paths) const
{
    const std::optional<QString> folder = currentPath();
    if (!folder)
        co_return;
    // The call's argument must not be a temporary of the co_await expression:
    // GCC 12 destroys such temporaries twice.
    QCoro::Task<> reload = navigateTo(*folder);
    co_await reload;
    if (!owner || paths.isEmpty())
        co_return;
    select(paths);
}
