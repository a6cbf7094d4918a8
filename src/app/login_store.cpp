#include "login_store.h"

#include "db/connection.h"
#include "db/money_record.h"

#include <QSqlQuery>

namespace app {

namespace {

using db::trimBlanks;

const QString kPostJoins =
    QStringLiteral(" FROM 岗位员工new"
                   " INNER JOIN 岗位信息new ON 岗位员工new.岗位代号 = 岗位信息new.岗位代号"
                   " INNER JOIN 职能部门new ON 岗位信息new.职能部门代号 = 职能部门new.职能部门编号"
                   " INNER JOIN 岗位类别 ON 岗位信息new.岗位类别代号 = 岗位类别.岗位类别编号"
                   " INNER JOIN 职能部门类别 ON 职能部门new.职能部门类别代号 = 职能部门类别.部门类别代号"
                   " INNER JOIN 员工档案 ON 岗位员工new.员工代号 = 员工档案.工号"
                   " WHERE 岗位员工new.员工代号 = ? AND 员工档案.离职日期 IS NULL AND 岗位员工new.离岗日期 IS NULL");

QString requiredText(const QSqlQuery& q, int column) {
    const QVariant v = q.value(column);
    if (v.isNull())
        throw db::DbError(94, QStringLiteral("无效使用 Null"));
    return v.toString();
}

} // namespace

QString PostChoice::entryText() const {
    return identity.deptName + u' ' + identity.postName +
           (mainPost ? QStringLiteral("(主要)") : QStringLiteral("(兼职)"));
}

bool credentialsMatch(const QString& userId, const QString& password) {
    return !db::scalar(QStringLiteral("SELECT 1 FROM 员工档案 WHERE 工号 = ? AND 帐号密码 = ?"),
                       {userId, trimBlanks(password)})
                .isNull();
}

QList<PostChoice> currentPosts(const QString& userId) {
    QSqlQuery q = db::exec(QStringLiteral("SELECT 员工档案.姓名, 职能部门类别.部门类别代号, 职能部门类别.部门类别名称,"
                                          " 岗位类别.岗位类别编号, 岗位类别.岗位类别名称,"
                                          " 职能部门new.职能部门编号, 职能部门new.职能部门名称,"
                                          " 岗位信息new.岗位代号, 岗位信息new.岗位名称, 岗位员工new.主要岗位") +
                               kPostJoins,
                           {userId});
    QList<PostChoice> posts;
    while (q.next()) {
        PostChoice p;
        db::LoginIdentity& id = p.identity;
        id.employeeNo = userId;
        id.employeeName = requiredText(q, 0);
        id.deptCategoryCode = requiredText(q, 1);
        id.deptCategoryName = requiredText(q, 2);
        id.postCategoryCode = requiredText(q, 3);
        id.postCategoryName = requiredText(q, 4);
        id.deptCode = requiredText(q, 5);
        id.deptName = requiredText(q, 6);
        id.postCode = requiredText(q, 7);
        id.postName = requiredText(q, 8);
        p.mainPost = q.value(9).toInt() != 0;
        posts.append(p);
    }
    return posts;
}

namespace {
QString& commandLineStore() {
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
    return !db::scalar(QStringLiteral("SELECT 1") + kPostJoins +
                           QStringLiteral(" AND 岗位信息new.岗位代号 = ? AND 职能部门new.职能部门编号 = ?"),
                       {identity.employeeNo, identity.postCode, identity.deptCode})
                .isNull();
}

} // namespace app
