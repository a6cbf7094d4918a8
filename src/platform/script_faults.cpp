/*
 * Keeps one handler for the whole process in a function-local static, so it exists on first use.
 * Reporting succeeds only while a handler is set.
 */
#include "script_faults.h"

namespace platform {

namespace {
ScriptFaultHandler& handler() {
    static ScriptFaultHandler h;
    return h;
}
} // namespace

ScriptFaultHandler setScriptFaultHandler(ScriptFaultHandler h) {
    ScriptFaultHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

bool reportScriptFault(const QString& fault) {
    if (!handler())
        return false;
    handler()(fault);
    return true;
}

} // namespace platform
