#pragma once

namespace platform {

// Text pasted or dropped into a one-line box of any window or dialog (a line edit, the box of an editable combo
// box) comes in as one line: each line break (CR, LF or CR LF) and each tab becomes one space before the box's
// length limit applies. Multi-line boxes keep theirs. Every QApplication gets it as it starts; installing it again
// changes nothing.
void installOneLineBoxes();

} // namespace platform
