/*
 * Holds the host's folder picker and preference store in one process-wide object with shared
 * ownership; registering again replaces the earlier one.
 */
#include "services/platform/platform_plugins.h"

namespace tarvik {

PlatformPlugins &PlatformPlugins::instance()
{
    static PlatformPlugins plugins;
    return plugins;
}

void PlatformPlugins::registerFolderPicker(std::shared_ptr<FolderPicker> picker)
{
    m_folderPicker = std::move(picker);
}

void PlatformPlugins::registerPreferenceStore(std::shared_ptr<PreferenceStore> store)
{
    m_preferenceStore = std::move(store);
}

} // namespace tarvik
