/*
 * Opens the database connection with a timeout argument of 30 and reports each failure in a
 * message box; the settings path adds a second message after the driver's.
 */
#include "connect.h"

#include "db/connection.h"
#include "db/settings.h"
#include "platform/message_box.h"

bool OpenDatabase(const QString& user, const QString& password, const QString& database, const QString& server) {
    const std::optional<QString> error = db::openConnection(user, password, database, server, 30);
    // No error text means the connection opened.
    if (!error)
        return true;
    platform::msgBox(QStringLiteral("错误信息：") + *error, platform::Buttons::Ok, platform::Icon::Information,
                     QStringLiteral("信息文本"));
    return false;
}

bool ConnectFromRegistry() {
    const db::DbSettings s = db::readDbSettings();
    if (OpenDatabase(s.user, s.password, s.database, s.server))
        return true;
    // So a failed settings connection shows two boxes: first the driver's description, then this
    // general failure.
    platform::msgBox(QStringLiteral("数据库连接失败!"), platform::Buttons::Ok, platform::Icon::Information,
                     QStringLiteral("连接提示"));
    return false;
}
