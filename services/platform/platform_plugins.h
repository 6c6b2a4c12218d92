#pragma once

#include "services/platform/folder_picker.h"
#include "services/platform/preference_store.h"

#include <memory>

namespace tarvik {

// Where the host registers the platform plug-ins before the app library starts,
// and where the app library finds them. One instance per process.
class PlatformPlugins
{
public:
    static PlatformPlugins &instance();

    void registerFolderPicker(std::shared_ptr<FolderPicker> picker);
    void registerPreferenceStore(std::shared_ptr<PreferenceStore> store);

    // Null until the host registered one (a test of the app alone may not).
    std::shared_ptr<FolderPicker> folderPicker() const { return m_folderPicker; }
    std::shared_ptr<PreferenceStore> preferenceStore() const { return m_preferenceStore; }

private:
    std::shared_ptr<FolderPicker> m_folderPicker;
    std::shared_ptr<PreferenceStore> m_preferenceStore;
};

} // namespace tarvik
