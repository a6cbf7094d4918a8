#pragma once

#include <QString>

namespace db {

// The four database values of the "DBConfig" section; a missing value reads as empty text.
struct DbSettings {
    QString server;   // "Svr"
    QString user;     // "UID"
    QString password; // "PWD"
    QString database; // "DBname"
};

DbSettings readDbSettings();
void writeDbSettings(const DbSettings& s);

// The super-user account: a name and a salted PBKDF2 hash of its password, never the password itself.
struct SuperUserSettings {
    QString name;
    QString passwordHash; // "pbkdf2-sha256$iterations$salt-hex$hash-hex"
};

SuperUserSettings readSuperUser();
void writeSuperUser(const QString& name, const QString& password);
// New hashes use today's guidance for PBKDF2-SHA256; hashes stored with fewer iterations still verify.
constexpr int kPasswordHashIterations = 600'000;
QString hashPassword(const QString& password, int iterations = kPasswordHashIterations);
// Constant-time check of a typed password against a stored hash; an empty or malformed hash never matches.
bool verifyPassword(const QString& password, const QString& storedHash);

} // namespace db
