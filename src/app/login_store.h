#pragma once

#include "db/login_identity.h"

#include <QList>
#include <QString>

namespace app {

// One entry of the post list: the ten identity values, the user id first as typed.
struct PostChoice {
    db::LoginIdentity identity;
    bool mainPost = false;
    // "财务部 出纳(兼职)"
    QString entryText() const;
};

// Whether an employee row has this user id (as typed) and password (spaces around it removed).
bool credentialsMatch(const QString& userId, const QString& password);

// The live posts of a live employee, in the server's order. A NULL in a copied column throws db::DbError.
QList<PostChoice> currentPosts(const QString& userId);

// Whether an identity handed over by the launcher names an employee in service who holds that post, live,
// in that department.
bool launchIdentityHolds(const db::LoginIdentity& identity);

// The launcher's command line as the process received it; kept once at start-up, only read afterwards.
void setLaunchCommandLine(const QString& commandLine);
const QString& launchCommandLine();

} // namespace app
