/*
 * Sends every program end through one replaceable handler; with none set, the application's event
 * loop exits with the given code.
 */
#include "program_end.h"

#include <QCoreApplication>

namespace app {

namespace {

ProgramEndHandler& handler() {
    static ProgramEndHandler h;
    return h;
}

} // namespace

void endProgram(int exitCode) {
    if (handler()) {
        handler()(exitCode);
        return;
    }
    QCoreApplication::exit(exitCode);
}

ProgramEndHandler setProgramEndHandler(ProgramEndHandler h) {
    // The old handler is taken out before the new one is stored, so the caller gets it back.
    ProgramEndHandler previous = std::move(handler());
    handler() = std::move(h);
    return previous;
}

} // namespace app
