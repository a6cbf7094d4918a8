/*
 * Builds one icon from all matching PNG files in the icon resources, each file adding its own
 * size.
 */
#include "program_icon.h"

#include <QDir>

namespace app {

QIcon programIcon() {
    QIcon icon;
    const QDir dir(QStringLiteral(":/assets/icons"));
    for (const QString& file : dir.entryList({QStringLiteral("velmora-*.png")}, QDir::Files))
        icon.addFile(dir.filePath(file));
    return icon;
}

} // namespace app
