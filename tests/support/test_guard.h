#pragma once

// Linked into every widget test: while a test runs, a message box, file dialog, opened file or started program
// that the test did not script fails the test instead of appearing, and a modal window that nothing in the test
// closes is closed after a while and fails the test, so no test waits for its time-out.
namespace testguard {

// How long a modal window may stay open before the guard closes it, in milliseconds.
void setModalPatience(int ms);
int modalPatience();

} // namespace testguard
