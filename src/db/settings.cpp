#include "settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QSettings>
#include <sodium.h>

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

// Floors: a stored hash weaker than these is refused as invalid, whatever password is typed.
// - Argon2id: at least 2 passes over 19 MiB, the least that current guidance accepts; new hashes take 2 passes
//   over 64 MiB.
// - PBKDF2-HMAC-SHA256: at least 120,000 iterations (the fewest any version of the program used), a salt of at
//   least 16 bytes and a key of 32.
// Ceilings keep a doctored settings file from tying up the login, and are refused alike, before anything is
// derived:
// - Argon2id: at most 3 passes over 256 MiB, libsodium's moderate limits, which take about a second on a desktop
//   where the 2 passes over 64 MiB we write take a sixth of that and 16 passes over 1 GiB take over ten.
// - PBKDF2: at most 1,000,000 iterations; no version wrote more than 600,000, and a million take Qt about 1.4 s.
constexpr qulonglong kArgonMinKiB = 19 * 1024;
constexpr qulonglong kArgonMaxKiB = 256 * 1024;
constexpr qulonglong kArgonMinPasses = 2;
constexpr qulonglong kArgonMaxPasses = 3;
constexpr int kPbkdf2MinIterations = 120'000;
constexpr int kPbkdf2MaxIterations = 1'000'000;
constexpr qsizetype kPbkdf2MinSalt = 16;
constexpr qsizetype kPbkdf2Key = 32;

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// "$argon2id$v=19$m=65536,t=2,p=1$salt$hash", Argon2id alone (libsodium would check the other variants too), with
// memory and passes within the floor and the ceiling. The stored forms are matched whole, to the true end: a
// pattern ending in "$" would let a final line feed through.
bool argon2idWithinLimits(const QString& hash) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("\\$(argon2(?:id|i|d))\\$v=19\\$m=([0-9]{1,10}),t=([0-9]{1,10}),p=[0-9]{1,3}\\$[A-Za-z0-9+/]+"
                       "\\$[A-Za-z0-9+/]+")));
    const QRegularExpressionMatch m = form.match(hash);
    if (!m.hasMatch() || m.captured(1) != u"argon2id")
        return false;
    const qulonglong kib = m.captured(2).toULongLong();
    const qulonglong passes = m.captured(3).toULongLong();
    return kib >= kArgonMinKiB && kib <= kArgonMaxKiB && passes >= kArgonMinPasses && passes <= kArgonMaxPasses;
}

bool verifyArgon2(const QByteArray& password, const QString& hash) {
    if (!argon2idWithinLimits(hash) || !sodiumReady())
        return false;
    const QByteArray text = hash.toLatin1();
    return crypto_pwhash_str_verify(text.constData(), password.constData(), qulonglong(password.size())) == 0;
}

// PBKDF2-HMAC-SHA256 for a key of one hash's length, as Qt Network's QPasswordDigestor derives it. Qt Core's HMAC
// does it alone: linking Qt Network for this one routine cost every start about a MiB for its Kerberos and proxy
// libraries.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations) {
    QMessageAuthenticationCode hmac(QCryptographicHash::Sha256, password);
    hmac.addData(salt);
    hmac.addData("\0\0\0\1", 4); // the key's first and only block
    QByteArray u = hmac.result();
    QByteArray key = u;
    for (int i = 1; i < iterations; ++i) {
        hmac.reset();
        hmac.addData(u);
        u = hmac.result();
        for (qsizetype b = 0; b < key.size(); ++b)
            key[b] = char(key[b] ^ u[b]);
    }
    return key;
}

// "pbkdf2-sha256$iterations$salt-hex$key-hex", as earlier versions stored it: digits, and hex digits two to a byte.
bool verifyPbkdf2(const QByteArray& password, const QString& hash) {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        QStringLiteral("pbkdf2-sha256\\$([0-9]{1,10})\\$((?:[0-9a-fA-F]{2})+)\\$((?:[0-9a-fA-F]{2})+)")));
    const QRegularExpressionMatch m = form.match(hash);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const int iterations = m.captured(1).toInt(&ok);
    if (!ok || iterations < kPbkdf2MinIterations || iterations > kPbkdf2MaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromHex(m.captured(2).toLatin1());
    const QByteArray expected = QByteArray::fromHex(m.captured(3).toLatin1());
    if (salt.size() < kPbkdf2MinSalt || expected.size() != kPbkdf2Key || !sodiumReady())
        return false;
    const QByteArray actual = pbkdf2Sha256(password, salt, iterations);
    return actual.size() == kPbkdf2Key && sodium_memcmp(actual.constData(), expected.constData(), kPbkdf2Key) == 0;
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

bool writeSuperUser(const QString& name, const QString& password) {
    QString hash;
    if (!password.isEmpty()) {
        hash = hashPassword(password);
        if (hash.isEmpty())
            return false;
    }
    writeSuperUserHash(name, hash);
    return true;
}

void writeSuperUserHash(const QString& name, const QString& passwordHash) {
    QSettings s = store(true);
    s.beginGroup(QStringLiteral("SuperUser"));
    s.setValue(QStringLiteral("Name"), name);
    s.setValue(QStringLiteral("PasswordHash"), passwordHash);
}

QString hashPassword(const QString& password) {
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), qulonglong(utf8.size()),
                              crypto_pwhash_argon2id_OPSLIMIT_INTERACTIVE, crypto_pwhash_argon2id_MEMLIMIT_INTERACTIVE,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {}; // the memory could not be had
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& password, const QString& storedHash) {
    const QByteArray utf8 = password.toUtf8();
    if (storedHash.startsWith(QStringLiteral("$argon2")))
        return verifyArgon2(utf8, storedHash);
    return verifyPbkdf2(utf8, storedHash);
}

} // namespace db
