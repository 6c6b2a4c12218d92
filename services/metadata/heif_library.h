#pragma once

#include <libheif/heif.h>

namespace tarvik {

// The few libheif functions that reading a HEIF file's EXIF item needs, found
// when first asked for. The command line reads the dates of HEIC photos but is
// not linked to libheif (and the video decoders it pulls in), so that every
// command starts without loading them.
struct HeifLibrary
{
    decltype(&heif_init) init;
    decltype(&heif_context_alloc) contextAlloc;
    decltype(&heif_context_free) contextFree;
    decltype(&heif_context_read_from_file) readFromFile;
    decltype(&heif_context_get_primary_image_ID) primaryImageId;
    decltype(&heif_context_get_number_of_top_level_images) topLevelImageCount;
    decltype(&heif_context_get_list_of_top_level_image_IDs) topLevelImageIds;
    decltype(&heif_context_get_image_handle) imageHandle;
    decltype(&heif_image_handle_release) handleRelease;
    decltype(&heif_image_handle_get_list_of_metadata_block_IDs) metadataBlockIds;
    decltype(&heif_image_handle_get_metadata_size) metadataSize;
    decltype(&heif_image_handle_get_metadata) metadata;

    // The functions, initialised once; nothing when libheif is not installed or
    // lacks one of them.
    static const HeifLibrary *get();
};

} // namespace tarvik
