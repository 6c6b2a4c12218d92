/*
 * Holds each shared value in a function-local static that is built on the first call, so its
 * starting value is ready however early it is asked for.
 */
#include "app/app_notifiers.h"

namespace tarvik {

ObservableValue<AppThemeMode> &themeNotifier()
{
    static ObservableValue<AppThemeMode> notifier(AppThemeMode::system);
    return notifier;
}

ObservableValue<qint64> &thumbnailScaleNotifier()
{
    static ObservableValue<qint64> notifier(1);
    return notifier;
}

ObservableValue<std::optional<QString>> &currentPathNotifier()
{
    static ObservableValue<std::optional<QString>> notifier;
    return notifier;
}

} // namespace tarvik
