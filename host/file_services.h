#pragma once

#include "services/channel_reply.h"

// The host's file services (rename, Trash, dates, reveal, clipboard, bookmarks).
// Arguments arrive already validated by the dispatcher.
class FileServices
{
public:
};
