#include "settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSettings>

namespace db {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QSettings openStore() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                     QStringLiteral("Velmora"));
}

// The file holds the server password: a write creates it readable by its owner alone, and any use brings it
// back to that when it is found wider. QSettings rewrites it through a file that takes over its permissions.
QSettings store(bool forWriting = false) {
#ifndef Q_OS_WIN
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile file(openStore().fileName());
    if (!file.exists()) {
        if (!forWriting)
            return openStore();
        QDir().mkpath(QFileInfo(file).absolutePath());
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            file.close();
    } else if (file.permissions() & others) {
        file.setPermissions(kOwnerOnly);
    }
#else
    Q_UNUSED(forWriting);
#endif
    return openStore();
}

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
    QByteArray out;
    for (quint32 block = 1; out.size() < length; ++block) {
        QByteArray counter(4, '\0');
        counter[0] = char(block >> 24);
        counter[1] = char(block >> 16);
        counter[2] = char(block >> 8);
        counter[3] = char(block);
        QByteArray u = QMessageAuthenticationCode::hash(salt + counter, password, QCryptographicHash::Sha256);
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            u = QMessageAuthenticationCode::hash(u, password, QCryptographicHash::Sha256);
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t[j] ^ u[j]);
        }
        out += t;
    }
    return out.left(length);
}

} // namespace

DbSettings readDbSettings() {
    QSettings s = store();
    s.beginGroup(QStringLiteral("DBConfig"));
    return {s.value(QStringLiteral("Svr")).toString(), s.value(QStringLiteral("UID")).toString(),
            s.value(QStringLiteral("PWD")).toString(), s.value(QStringLiteral("DBname")).toString()};
}

void writeDbSettings(const DbSettings& v) {
    QSettings s = store(true);
    s.beginGroup(QStringLiteral("DBConfig"));
    s.setValue(QStringLiteral("Svr"), v.server);
    s.setValue(QStringLiteral("UID"), v.user);
    s.setValue(QStringLiteral("PWD"), v.password);
    s.setValue(QStringLiteral("DBname"), v.database);
}

SuperUserSettings readSuperUser() {
    QSettings s = store();
    s.beginGroup(QStringLiteral("SuperUser"));
    return {s.value(QStringLiteral("Name")).toString(), s.value(QStringLiteral("PasswordHash")).toString()};
}

void writeSuperUser(const QString& name, const QString& password) {
    QSettings s = store(true);
    s.beginGroup(QStringLiteral("SuperUser"));
    s.setValue(QStringLiteral("Name"), name);
    s.setValue(QStringLiteral("PasswordHash"),
               password.isEmpty() ? QString() : hashPassword(password, kPasswordHashIterations));
}

QString hashPassword(const QString& password, int iterations) {
    QByteArray salt(16, '\0');
    for (auto& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations, 32);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(hash.toHex()));
}

bool verifyPassword(const QString& password, const QString& storedHash) {
    const QStringList parts = storedHash.split(u'$');
    if (parts.size() != 4 || parts[0] != QStringLiteral("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > 10'000'000)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromHex(parts[3].toLatin1());
    if (salt.isEmpty() || expected.isEmpty())
        return false;
    const QByteArray actual = pbkdf2(password.toUtf8(), salt, iterations, int(expected.size()));
    unsigned char diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(actual[i] ^ expected[i]);
    return diff == 0;
}

} // namespace db
