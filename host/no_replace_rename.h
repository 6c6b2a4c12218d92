#pragma once

// The no-replace rename lives with the services, which undo renames too.
#include "services/writes/no_replace_rename.h"
