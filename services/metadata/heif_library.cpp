/*
 * Binds a handful of libheif functions at run time instead of link time. The first call of get()
 * loads the library, resolves each name into a table of pointers and initialises libheif; later
 * calls hand out that same table, or null if the first attempt failed.
 */
#include "services/metadata/heif_library.h"

#include <QLibrary>

#include <optional>

namespace tarvik {

namespace {

template <typename Function>
bool resolve(QLibrary &library, const char *name, Function &function)
{
    // The cast takes its type from the table member passed in, so each address gets the signature
    // that libheif's header declares.
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

std::optional<HeifLibrary> load()
{
    // Kept loaded for the rest of the run: the functions point into it.
    static QLibrary library(QStringLiteral("heif"), TARVIK_LIBHEIF_MAJOR);
    if (!library.load())
        return std::nullopt;
    HeifLibrary f{};
    const bool complete = resolve(library, "heif_init", f.init)
        && resolve(library, "heif_context_alloc", f.contextAlloc)
        && resolve(library, "heif_context_free", f.contextFree)
        && resolve(library, "heif_context_read_from_file", f.readFromFile)
        && resolve(library, "heif_context_get_primary_image_ID", f.primaryImageId)
        && resolve(library, "heif_context_get_number_of_top_level_images", f.topLevelImageCount)
        && resolve(library, "heif_context_get_list_of_top_level_image_IDs", f.topLevelImageIds)
        && resolve(library, "heif_context_get_image_handle", f.imageHandle)
        && resolve(library, "heif_image_handle_release", f.handleRelease)
        && resolve(library, "heif_image_handle_get_list_of_metadata_block_IDs",
                   f.metadataBlockIds)
        && resolve(library, "heif_image_handle_get_metadata_size", f.metadataSize)
        && resolve(library, "heif_image_handle_get_metadata", f.metadata);
    if (!complete)
        return std::nullopt;
    // Reached only with a full table, so a library lacking a function is not initialised.
    f.init(nullptr);
    return f;
}

} // namespace

const HeifLibrary *HeifLibrary::get()
{
    // Runs load() once, even when threads race here; a failure is remembered too and not retried.
    static const std::optional<HeifLibrary> functions = load();
    return functions ? &*functions : nullptr;
}

} // namespace tarvik
