#include "host/desktop_calls.h"

#include <atomic>

namespace tarvik {

namespace {

// Constant-initialised, so a library that installs its factory while it loads
// never races this variable's own initialisation.
constinit std::atomic<DesktopCalls::Factory> installed{nullptr};

} // namespace

void DesktopCalls::setFactory(Factory factory)
{
    installed.store(factory);
}

std::unique_ptr<DesktopCalls> DesktopCalls::make()
{
    const Factory factory = installed.load();
    return factory ? factory() : nullptr;
}

} // namespace tarvik
