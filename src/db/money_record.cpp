#include "money_record.h"

#include <QVariant>

namespace db {

QVariant textOrNull(const QString& s) {
    if (s.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return s;
}

QString trimBlanks(const QString& s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin) == u' ')
        ++begin;
    while (end > begin && s.at(end - 1) == u' ')
        --end;
    return s.mid(begin, end - begin);
}

} // namespace db
