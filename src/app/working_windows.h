#pragma once

namespace app {

// Registers the factories of the working windows that the menus open (see window_registry.h).
void registerWorkingWindows();

} // namespace app
