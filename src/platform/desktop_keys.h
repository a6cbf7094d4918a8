#pragma once

namespace platform {

// The keyboard of the desktop the windows were designed on, for every window and dialog of the program: Enter
// and the keypad's Enter press the focused push or tool button, and Tab and Shift+Tab leave a multi-line box for the
// next or previous control instead of typing a tab into it, and a date box from whichever part of the date is
// being typed. What Enter does in text boxes, grids and lists is theirs and stays so. Every QApplication gets it as it
// starts; installing it again changes nothing.
void installDesktopKeys();

} // namespace platform
