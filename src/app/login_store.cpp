/*
 * Backs the login with SQL over the employee, post and department tables. credentialsMatch checks
 * an employee number and password, and currentPosts lists that employee's current posts with their
 * departments and categories. launchIdentityHolds checks an identity handed over on the command
 * line against the same joins. Both share kPostJoins, so they only see employees with no leaving
 * date and posts with no end date. The launch command line is stored by setLaunchCommandLine in a
 * function-local static and read back by launchCommandLine.
 */
#include "login_store.h"

#include "db/connection.h"
#include "db/money_record.h"
#include "db/select_list.h"

#include <QSqlQuery>

namespace app {

namespace {

using db::trimBlanks;

// The text starts with a space and ends with the employee-number placeholder, so callers put a
// select list in front and may add further AND conditions with their parameters after it.
const QString kPostJoins =
    QStringLiteral(" FROM 岗位员工new"
                   " INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
                   " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                   " INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号"
                   " INNER JOIN 职能部门类别 ON 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号"
                   " INNER JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号"
                   " WHERE 岗位员工new.员工代号 = ? AND 员工档案.离职日期 IS NULL AND 岗位员工new.离岗日期 IS NULL");

// What a post row selects.
enum class PostField {
    EmployeeName,
    DeptCategoryCode,
    DeptCategoryName,
    PostCategoryCode,
    PostCategoryName,
    DeptCode,
    DeptName,
    PostCode,
    PostName,
    MainPost,
    // Count follows the real fields and so equals their number.
    Count
};

// A column the login cannot do without: NULL there is refused.
QString requiredText(const QVariant& v) {
    if (v.isNull())
        throw db::DbError(94, QStringLiteral("无效使用 Null"));
    return v.toString();
}

} // namespace

QString PostChoice::entryText() const {
    // Example: department "A" with a main post "B" gives "A B(主要)"; a post that is not the main
    // one gets the other suffix.
    return identity.deptName + u' ' + identity.postName +
           (mainPost ? QStringLiteral("(主要)") : QStringLiteral("(兼职)"));
}

bool credentialsMatch(const QString& userId, const QString& password) {
    // Only the password is trimmed, while the employee number must match as given; any row found
    // counts as a match.
    return !db::scalar(QStringLiteral("SELECT 1 FROM 员工档案 WHERE 工号 = ? AND 帐号密码 = ?"),
                       {userId, trimBlanks(password)})
                .isNull();
}

QList<PostChoice> currentPosts(const QString& userId) {
    using F = PostField;
    db::SelectList<PostField> select;
    select.add(F::EmployeeName, QStringLiteral("员工档案.姓名"))
        .add(F::DeptCategoryCode, QStringLiteral("职能部门类别.部门类别代号"))
        .add(F::DeptCategoryName, QStringLiteral("职能部门类别.部门类别名称"))
        .add(F::PostCategoryCode, QStringLiteral("岗位类别.岗位类别编号"))
        .add(F::PostCategoryName, QStringLiteral("岗位类别.岗位类别名称"))
        .add(F::DeptCode, QStringLiteral("职能部门new.职能部门编号"))
        .add(F::DeptName, QStringLiteral("职能部门new.职能部门名称"))
        .add(F::PostCode, QStringLiteral("岗位信息new.岗位代号"))
        .add(F::PostName, QStringLiteral("岗位信息new.岗位名称"))
        .add(F::MainPost, QStringLiteral("岗位员工new.主要岗位"));
    // The user id binds to the single placeholder at the end of kPostJoins.
    QSqlQuery q = db::exec(QStringLiteral("SELECT ") + select.text() + kPostJoins, {userId});
    QList<PostChoice> posts;
    while (q.next()) {
        // Each required column goes through requiredText, so a single NULL aborts the whole list
        // rather than skipping that row.
        auto text = [&](PostField f) { return requiredText(select.value(q, f)); };
        PostChoice p;
        db::LoginIdentity& id = p.identity;
        id.employeeNo = userId;
        id.employeeName = text(F::EmployeeName);
        id.deptCategoryCode = text(F::DeptCategoryCode);
        id.deptCategoryName = text(F::DeptCategoryName);
        id.postCategoryCode = text(F::PostCategoryCode);
        id.postCategoryName = text(F::PostCategoryName);
        id.deptCode = text(F::DeptCode);
        id.deptName = text(F::DeptName);
        id.postCode = text(F::PostCode);
        id.postName = text(F::PostName);
        // Only MainPost may be NULL: toInt gives 0 there, so such a post counts as a part-time
        // one.
        p.mainPost = select.value(q, F::MainPost).toInt() != 0;
        posts.append(p);
    }
    return posts;
}

namespace {
QString& commandLineStore() {
    // A function-local static is built on first use, so it does not depend on the order in which
    // statics of different files start up.
    static QString text;
    return text;
}
} // namespace

void setLaunchCommandLine(const QString& commandLine) {
    commandLineStore() = commandLine;
}

const QString& launchCommandLine() {
    return commandLineStore();
}

bool launchIdentityHolds(const db::LoginIdentity& identity) {
    // The super-user exists only through the settings; the launcher cannot hand it over.
    if (identity.employeeNo == QStringLiteral("超级用户"))
        return false;
    // Adds the post and department to the shared conditions; the three parameters follow the
    // placeholder order, with the employee number first.
    return !db::scalar(QStringLiteral("SELECT 1") + kPostJoins +
                           QStringLiteral(" AND 岗位信息new.岗位代号 = ? AND 职能部门new.职能部门编号 = ?"),
                       {identity.employeeNo, identity.postCode, identity.deptCode})
                .isNull();
}

} // namespace app
