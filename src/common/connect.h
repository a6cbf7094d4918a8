#pragma once

#include <QString>

// Opens a new theConnection for the four values; on failure shows "错误信息：" with the driver's description.
bool OpenDatabase(const QString& user, const QString& password, const QString& database, const QString& server);

// Opens theConnection from the "DBConfig" settings; on failure also shows "数据库连接失败!".
bool ConnectFromRegistry();
