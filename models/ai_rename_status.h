#pragma once

namespace tarvik {

// What one record of the rename engine's stream reports.
enum class AiRenameStatus { processing, completed, error, summarizing, done, awaitingUserInput };

} // namespace tarvik
