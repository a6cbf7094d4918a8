#pragma once

#include <QString>
#include <functional>

namespace platform {

// Tests script the message box and the file service. A handler installed here hears of every step the script
// did not foresee (a message with no recorder, a question without an answer, an answer never used, a file
// dialog nobody answers); such a step is then neither shown nor waited for. The program installs none.
using ScriptFaultHandler = std::function<void(const QString& fault)>;

// Installs the handler and returns the one it replaces.
ScriptFaultHandler setScriptFaultHandler(ScriptFaultHandler handler);
// Hands the fault to the handler; false when none is installed, as in the program itself.
bool reportScriptFault(const QString& fault);

} // namespace platform
