#pragma once

#include <functional>

namespace app {

// Ends the program at once, without asking anything: the event loop stops and open windows are discarded.
void endProgram(int exitCode = 0);

// For tests: replaces what endProgram does and hands back the previous handler.
using ProgramEndHandler = std::function<void(int)>;
ProgramEndHandler setProgramEndHandler(ProgramEndHandler handler);

} // namespace app
