#include "money_record.h"

#include <QVariant>

namespace db {

QVariant textOrNull(const QString& s)
{
    if (s.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return s;
}

} // namespace db
