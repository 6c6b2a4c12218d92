#pragma once

#include <QString>

#include <optional>

// The credential store as another program sees it, through `secret-tool`: what
// the app stored under its item, independent of our own reading code.
namespace SecretTool {

// The stored key; absent when there is none (or no store).
std::optional<QString> lookupApiKey();
bool clearApiKey();

} // namespace SecretTool
