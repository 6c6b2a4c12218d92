#include "cli/suggest_command.h"
#include "host/desktop/desktop_services.h"

#include <QtGlobal>

namespace tarvik {

// The AI command's library: the program finds the command through this function
// when `suggest` is asked for.
extern "C" Q_DECL_EXPORT CliCommand *tarvikSuggestCommand()
{
    // HEIC photos reach the model through the host's conversion.
    DesktopServices::install();
    return new SuggestCommand;
}

} // namespace tarvik
