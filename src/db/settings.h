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

// The super-user account: a name and a salted hash of its password, never the password itself.
struct SuperUserSettings {
    QString name;
    QString passwordHash; // "$argon2id$v=19$m=…,t=…,p=…$salt$hash", or an earlier "pbkdf2-sha256$n$salt-hex$hash-hex"
};

SuperUserSettings readSuperUser();
// Stores the name and a new hash of the password (no hash for an empty password, which turns the account off);
// false, with nothing stored, when the memory for hashing could not be had.
bool writeSuperUser(const QString& name, const QString& password);
// Stores the name and a hash made earlier, as it is.
void writeSuperUserHash(const QString& name, const QString& passwordHash);

// A new hash: Argon2id (libsodium) over libsodium's interactive limits, two passes over 64 MiB.
QString hashPassword(const QString& password);
// Checks a typed password against a stored hash: Argon2id, or PBKDF2-HMAC-SHA256 as earlier versions stored it.
// A hash weaker than the floor or dearer than the ceiling set in settings.cpp, a malformed or an empty one never
// matches, and costs no derivation; the comparison takes the same time wherever the bytes differ.
bool verifyPassword(const QString& password, const QString& storedHash);

} // namespace db
