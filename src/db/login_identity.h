#pragma once

#include <QString>
#include <QStringList>

namespace db {

// Who is working: set once at login, only read afterwards.
struct LoginIdentity {
    QString employeeNo;
    QString employeeName;
    QString deptCode;
    QString deptName;
    QString postCode;
    QString postName;
    QString deptCategoryCode;
    QString deptCategoryName;
    QString postCategoryCode;
    QString postCategoryName;

    // The launcher's ten fields in this order; fewer than ten gives nothing.
    static bool fromFields(const QStringList& fields, LoginIdentity& out);
};

LoginIdentity& loginIdentity();

} // namespace db
