#pragma once

#include <QIcon>

namespace app {

// The program's own icon, at every size drawn for it; every window shows it once it is the application's icon.
QIcon programIcon();

} // namespace app
