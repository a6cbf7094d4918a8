#pragma once

#include <QList>
#include <QString>

namespace common {

struct Office {
    QString code; // GYD_DH
    QString name; // GYD_Name; NULL reads as empty
};

// The management offices an operator may pick: every office when a "物业管理" special right exists for the
// operator's department and post, otherwise those run by the department; only 商用物业 0 or 2, ordered by
// the code's length, then the code. Throws db::DbError.
QList<Office> OfficeVisibilityRule(const QString& deptCode, const QString& postCode);

// The pick-list entry: code, one blank, name.
inline QString officeEntry(const Office& o) {
    return o.code + u' ' + o.name;
}

} // namespace common
