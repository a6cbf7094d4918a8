/*
 * Covers Money parsing, formatting, rounding and range errors, Period bounds, connection strings,
 * the settings file's permissions, and password hashing. Money holds a qint64 count of
 * ten-thousandths, so 12.34 is 123400 units; toString shows whole cents and toDecimalText shows
 * all four places. Two global definitions replace the HMAC constructor and libsodium's Argon2
 * verify in this program. Each bumps g_derivations before calling the library's own symbol, found
 * with dlsym(RTLD_NEXT, ...). refusedBeforeAnythingIsDerived resets the count and sets
 * g_acceptAll, then reads the count back after one verifyPassword call.
 */
#include "db/connection.h"
#include "db/money.h"
#include "db/period.h"
#include "db/settings.h"
#include "password_fixtures.h"

#include <QFile>
#include <QMessageAuthenticationCode>
#include <QSettings>
#include <QTest>
#include <dlfcn.h>
#include <limits>
#include <sys/stat.h>

using db::Money;

namespace {
// Bumped by both counting definitions below; only refusedBeforeAnythingIsDerived resets and reads
// it.
int g_derivations = 0;
// While true, the Argon2 verify reports a match at once; it is set only around one verifyPassword
// call.
bool g_acceptAll = false;
} // namespace

// Stands in for Qt's HMAC in this test program: a PBKDF2 derivation keys one with the password, so each made counts a
// derivation, which Qt's own constructor then goes on to make as usual.
QMessageAuthenticationCode::QMessageAuthenticationCode(QCryptographicHash::Algorithm method, const QByteArray& key) {
    ++g_derivations;
    using Make = void (*)(QMessageAuthenticationCode*, QCryptographicHash::Algorithm, const QByteArray&);
    // RTLD_NEXT finds the next definition after this one in symbol lookup order; being a static
    // local, the lookup runs once, on the first construction.
    static const auto qts = reinterpret_cast<Make>(
        ::dlsym(RTLD_NEXT, "_ZN26QMessageAuthenticationCodeC1EN18QCryptographicHash9AlgorithmERK10QByteArray"));
    if (!qts)
        qFatal("Qt's HMAC was not found");
    // Running the library's constructor on this object leaves HMAC results unchanged, so PBKDF2
    // checks still compute their real values.
    qts(this, method, key);
}

// Stands in for libsodium's check of an Argon2 hash in this test program: counts the derivations asked for and
// hands them on, or, while g_acceptAll is set, answers "matches" without deriving anything, so that a hash is then
// refused only by the program's own checks of its parameters.
extern "C" int crypto_pwhash_str_verify(const char* str, const char* const passwd, unsigned long long passwdlen) {
    ++g_derivations;
    if (g_acceptAll)
        return 0;
    using Verify = int (*)(const char*, const char*, unsigned long long);
    static const auto libsodiums = reinterpret_cast<Verify>(::dlsym(RTLD_NEXT, "crypto_pwhash_str_verify"));
    // Without the library symbol the check answers -1, a mismatch.
    return libsodiums ? libsodiums(str, passwd, passwdlen) : -1;
}

class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("units");
        // Whole numbers take four implied decimals: 12 is 120000 units.
        QTest::newRow("integer") << "12" << true << qint64(120000);
        QTest::newRow("two decimals") << "12.34" << true << qint64(123400);
        QTest::newRow("one decimal") << "0.5" << true << qint64(5000);
        QTest::newRow("leading point") << ".05" << true << qint64(500);
        QTest::newRow("trailing point") << "7." << true << qint64(70000);
        // Blanks may surround the text and sit between the sign and the digits, so " - 3.10 " is
        // -31000 units.
        QTest::newRow("blanks and sign") << "  - 3.10 " << true << qint64(-31000);
        QTest::newRow("plus") << "+1" << true << qint64(10000);
        QTest::newRow("zero") << "0" << true << qint64(0);
        // More than two decimals is refused, although units could hold four.
        QTest::newRow("three decimals") << "1.234" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("blank") << "   " << false << qint64(0);
        QTest::newRow("point alone") << "." << false << qint64(0);
        QTest::newRow("letters after digits") << "12abc" << false << qint64(0);
        QTest::newRow("two points") << "1.2.3" << false << qint64(0);
        QTest::newRow("exponent") << "1e3" << false << qint64(0);
        QTest::newRow("thousands separator") << "1,000" << false << qint64(0);
        QTest::newRow("inner blank") << "1 000" << false << qint64(0);
        QTest::newRow("two signs") << "--1" << false << qint64(0);
        // Only the plain space counts as a blank; tabs, ideographic spaces and fullwidth digits
        // are refused.
        QTest::newRow("a tab is no blank") << "\t12" << false << qint64(0);
        QTest::newRow("an ideographic space is no blank") << QString::fromUtf8("12　") << false << qint64(0);
        QTest::newRow("fullwidth digits") << QString::fromUtf8("１２") << false << qint64(0);
        QTest::newRow("huge") << "99999999999999999999" << false << qint64(0);
        // 922337203685477.58 is 9223372036854775800 units, the largest whole-cent amount not above
        // the qint64 maximum of 9223372036854775807.
        QTest::newRow("largest amount") << "922337203685477.58" << true << qint64(9223372036854775800LL);
        // This would be 9223372036854779900 units, past the maximum.
        QTest::newRow("cents beyond the largest") << "922337203685477.99" << false << qint64(0);
        QTest::newRow("whole part beyond the largest") << "922337203685478" << false << qint64(0);
        QTest::newRow("most negative amount") << "-922337203685477.58" << true << qint64(-9223372036854775800LL);
        // This would be -9223372036854775900 units, below the qint64 minimum of
        // -9223372036854775808.
        QTest::newRow("cents beyond the most negative") << "-922337203685477.59" << false << qint64(0);
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, units);
        const auto m = Money::parse(text);
        QCOMPARE(m.has_value(), valid);
        if (valid)
            QCOMPARE(m->units(), units);
    }

    void format_data() {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("zero") << qint64(0) << "0.00"
                              << "0.0000";
        QTest::newRow("cents") << qint64(123400) << "12.34"
                               << "12.3400";
        QTest::newRow("negative") << qint64(-5000) << "-0.50"
                                  << "-0.5000";
        // 12350 units is 1.2350; the half cent rounds up to 1.24, while 12349 rounds down to 1.23.
        QTest::newRow("round half up") << qint64(12350) << "1.24"
                                       << "1.2350";
        QTest::newRow("round down") << qint64(12349) << "1.23"
                                    << "1.2349";
        QTest::newRow("negative half away from zero") << qint64(-12350) << "-1.24"
                                                      << "-1.2350";
        // -10 units is -0.0010, which rounds to zero and shows no minus sign, while the decimal
        // text keeps it.
        QTest::newRow("tiny negative rounds to zero") << qint64(-10) << "0.00"
                                                      << "-0.0010";
        QTest::newRow("large") << qint64(9000000000000000LL) << "900000000000.00"
                               << "900000000000.0000";
        // The minimum shows as -922337203685477.58 because its last two digits, 08, are under half
        // a cent.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "-922337203685477.58"
                                       << "-922337203685477.5808";
    }
    void format() {
        QFETCH(qint64, units);
        QFETCH(QString, text);
        QFETCH(QString, decimal);
        QCOMPARE(Money::fromUnits(units).toString(), text);
        QCOMPARE(Money::fromUnits(units).toDecimalText(), decimal);
        // The rounded amount is whole cents and is the value the text shows.
        const Money rounded = Money::fromUnits(units).roundedToCents();
        // Rounding leaves a multiple of 100 units, that is, whole cents.
        QCOMPARE(rounded.units() % 100, 0);
        // Dropping the last two zeros of the rounded decimal text gives the shown text: 1.2400
        // becomes 1.24.
        QCOMPARE(rounded.toDecimalText().chopped(2), text);
        // cents() is the rounded amount counted in cents: 12350 units gives 124, and 124 * 100 is
        // the rounded 12400.
        QCOMPARE(Money::fromUnits(units).cents() * 100, rounded.units());
        // Decimal text parses back to exactly the units it came from, the minimum included.
        QCOMPARE(Money::fromDecimalText(decimal)->units(), units);
    }

    void arithmeticIsExact() {
        Money sum;
        for (int i = 0; i < 10; ++i)
            sum += *Money::parse(QStringLiteral("0.10"));
        // Ten additions of 0.10 make exactly 1, since integer units carry no binary fraction.
        QCOMPARE(sum, *Money::parse(QStringLiteral("1")));
        QVERIFY(Money::parse(QStringLiteral("0.01")) > Money());
    }

    void decimalTextRange() {
        // Unlike parse, decimal text reaches the whole qint64 range, since it carries four places.
        QCOMPARE(Money::fromDecimalText(u"922337203685477.5807")->units(), std::numeric_limits<qint64>::max());
        QCOMPARE(Money::fromDecimalText(u"-922337203685477.5808")->units(), std::numeric_limits<qint64>::min());
        QVERIFY(!Money::fromDecimalText(u"922337203685477.5808"));
        QVERIFY(!Money::fromDecimalText(u"-922337203685477.5809"));
    }

    void sumsLeavingTheRangeAreErrors_data() {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<char>("op");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<bool>("inRange");
        QTest::addColumn<qint64>("result");
        constexpr qint64 max = std::numeric_limits<qint64>::max();
        constexpr qint64 min = std::numeric_limits<qint64>::min();
        // a and b are in units; op selects +, -, compound += ('a'), compound -= ('s') or rounding
        // ('r').
        QTest::newRow("up to the largest") << max - 1 << '+' << qint64(1) << true << max;
        QTest::newRow("past the largest") << max << '+' << qint64(1) << false << qint64(0);
        QTest::newRow("down to the most negative") << min + 1 << '-' << qint64(1) << true << min;
        QTest::newRow("past the most negative") << min << '-' << qint64(1) << false << qint64(0);
        QTest::newRow("largest less the most negative") << max << '-' << min << false << qint64(0);
        // Mixed signs cannot overflow: 9223372036854775807 + (-9223372036854775808) is -1.
        QTest::newRow("largest plus the most negative") << max << '+' << min << true << qint64(-1);
        // Negating the minimum has no positive counterpart in qint64; compute evaluates this row
        // as unary minus.
        QTest::newRow("negating the most negative") << qint64(0) << '-' << min << false << qint64(0);
        QTest::newRow("compound add past the largest") << max << 'a' << qint64(1) << false << qint64(0);
        QTest::newRow("compound subtract past the most negative") << min << 's' << qint64(1) << false << qint64(0);
        // 'r': rounded to whole cents (b unused).
        QTest::newRow("largest rounds down to cents") << max << 'r' << qint64(0) << true << max - 7;
        // max - 8 ends in 99 units, which rounds up by one unit to the same max - 7 instead of
        // overflowing.
        QTest::newRow("rounding up next to the largest") << max - 8 << 'r' << qint64(0) << true << max - 7;
        // The minimum ends in 08 units, so it rounds toward zero by 8.
        QTest::newRow("most negative rounds to cents") << min << 'r' << qint64(0) << true << min + 8;
    }
    void sumsLeavingTheRangeAreErrors() {
        QFETCH(qint64, a);
        QFETCH(char, op);
        QFETCH(qint64, b);
        QFETCH(bool, inRange);
        QFETCH(qint64, result);
        const Money x = Money::fromUnits(a), y = Money::fromUnits(b);
        auto compute = [&] {
            Money m = x;
            switch (op) {
            case '+':
                return x + y;
            case '-':
                // Only the row with a of 0 and b the minimum takes unary minus, so negation is
                // checked alongside subtraction.
                return b == std::numeric_limits<qint64>::min() && a == 0 ? -y : x - y;
            case 'a':
                return m += y;
            case 'r':
                return x.roundedToCents();
            default:
                // 's' lands here as compound subtraction, as would any unlisted op.
                return m -= y;
            }
        };
        // Rows in range compare units; the others must throw MoneyRangeError.
        if (inRange)
            QCOMPARE(compute().units(), result);
        else
            QVERIFY_THROWS_EXCEPTION(db::MoneyRangeError, compute());
    }

    void periodRanges() {
        // next() is the first day of the following month, crossing into the next year from 202412.
        QCOMPARE(db::Period::parse(QStringLiteral("202412"))->next(), QDate(2025, 1, 1));
        QCOMPARE(db::Period::parse(QStringLiteral("202403"))->first(), QDate(2024, 3, 1));
        // Month 13 and the dashed 2024-3 are both refused.
        QVERIFY(!db::Period::parse(QStringLiteral("202413")));
        QVERIFY(!db::Period::parse(QStringLiteral("2024-3")));
    }

    void connectionStringKeepsTheProviderText() {
        const QString s = db::buildConnectionString(QStringLiteral("sa"), QStringLiteral("pw"), QStringLiteral("WY"),
                                                    QStringLiteral("srv1"));
        // The password follows the provider directly, and the catalog and data source come last in
        // single quotes.
        QVERIFY(s.startsWith(QStringLiteral("Provider=SQLOLEDB.1;Password=pw")));
        QVERIFY(s.endsWith(
            QStringLiteral(";Persist Security Info=False;User ID=sa;Initial Catalog='WY';Data Source='srv1'")));
    }

    // FreeTDS undoes no doubling: the value goes in braced as it is (the SQL Server wire test shows it arriving).
    void odbcValuesCannotBreakOut() { QCOMPARE(db::odbcQuote(QStringLiteral("a;b}c")), QStringLiteral("{a;b}c}")); }

    void settingsFileStaysPrivate() {
        const QString file = QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmora"),
                                       QStringLiteral("Velmora"))
                                 .fileName();
        // Removing the file first makes the first write create it anew.
        QFile::remove(file);
        const mode_t oldMask = umask(022); // the usual mask, under which a plain new file is world-readable
        auto mode = [&] {
            struct stat st {};
            // Only the permission bits are compared; -1 means stat failed.
            return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        db::writeDbSettings(
            {QStringLiteral("srv"), QStringLiteral("sa"), QStringLiteral("secret"), QStringLiteral("WY")});
        // Owner read and write only, although the umask would allow 0644.
        QCOMPARE(mode(), 0600);
        QCOMPARE(db::readDbSettings().password, QStringLiteral("secret"));
        db::writeDbSettings(
            {QStringLiteral("srv2"), QStringLiteral("sa"), QStringLiteral("secret2"), QStringLiteral("WY")});
        // Rewriting the existing file keeps it at 0600.
        QCOMPARE(mode(), 0600);
        // A file left readable by others (an older version wrote it so) is closed again on the next use.
        QVERIFY(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        // Reading alone brings a file opened up to 0644 back to 0600.
        QCOMPARE(db::readDbSettings().server, QStringLiteral("srv2"));
        QCOMPARE(mode(), 0600);
        // Puts the process umask back for the slots that follow.
        umask(oldMask);
    }

    // Stored hashes, Argon2id and the PBKDF2 of earlier versions, each a true hash of the password named: one
    // weaker than the floor of its format never matches, nor does a malformed one.
    void passwordHashes_data() {
        using namespace password_fixtures;
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("hash");
        QTest::addColumn<bool>("matches");
        // The floor hash matches its own password 秘密, and the next row shows it refusing 秘.
        QTest::newRow("Argon2id at the floor") << QStringLiteral("秘密") << kSecretArgon2idFloor << true;
        QTest::newRow("Argon2id, another password") << QStringLiteral("秘") << kSecretArgon2idFloor << false;
        QTest::newRow("Argon2id as new hashes are made") << QStringLiteral("s3cret") << kS3cretArgon2idNew << true;
        QTest::newRow("Argon2id, letter case counts") << QStringLiteral("S3cret") << kS3cretArgon2id << false;
        QTest::newRow("PBKDF2 of the first versions") << QStringLiteral("旧") << kOldPbkdf2At120k << true;
        QTest::newRow("PBKDF2 of later versions") << QStringLiteral("旧") << kOldPbkdf2At600k << true;
        QTest::newRow("PBKDF2, another password") << QStringLiteral("新") << kOldPbkdf2At120k << false;
        QTest::newRow("PBKDF2 at the floor") << QStringLiteral("秘密") << kSecretPbkdf2Floor << true;
        QTest::newRow("PBKDF2 of one iteration") << QStringLiteral("秘密") << kSecretPbkdf2OneIteration << false;
        QTest::newRow("PBKDF2 one iteration under") << QStringLiteral("秘密") << kSecretPbkdf2JustUnder << false;
        QTest::newRow("PBKDF2 with an 8-byte salt") << QStringLiteral("秘密") << kSecretPbkdf2ShortSalt << false;
        QTest::newRow("PBKDF2 with a 16-byte key") << QStringLiteral("秘密") << kSecretPbkdf2ShortKey << false;
        // A key whose last byte is zero still matches, and the next row refuses it with that byte
        // dropped, so the key length is checked exactly.
        QTest::newRow("PBKDF2 whose key ends in a zero byte")
            << QStringLiteral("秘密") << kSecretPbkdf2KeyEndsInZero << true;
        QTest::newRow("PBKDF2 with that key less its zero byte")
            << QStringLiteral("秘密") << kSecretPbkdf2KeyLessItsZero << false;
        // Hex appended after the key lengthens it, and the longer key is refused.
        QTest::newRow("PBKDF2 with bytes after the key")
            << QStringLiteral("秘密") << kSecretPbkdf2Floor + QStringLiteral("00112233445566778899aabbccddeeff")
            << false;
        // A line feed at the end of a field, which a pattern ending in "$" would let through and the decoding skip.
        QTest::newRow("PBKDF2 with a line feed after the key")
            << QStringLiteral("秘密") << kSecretPbkdf2Floor + QStringLiteral("\n") << false;
        QTest::newRow("PBKDF2 with a line feed after the salt")
            << QStringLiteral("秘密")
            << QString(kSecretPbkdf2Floor).replace(QStringLiteral("87b3919c3$"), QStringLiteral("87b3919c3\n$"))
            << false;
        QTest::newRow("PBKDF2 with a line feed after the iterations")
            << QStringLiteral("秘密")
            << QString(kSecretPbkdf2Floor).replace(QStringLiteral("$120000$"), QStringLiteral("$120000\n$")) << false;
        QTest::newRow("Argon2id of one pass") << QStringLiteral("秘密") << kSecretArgon2idOnePass << false;
        QTest::newRow("Argon2id over 8 MiB") << QStringLiteral("秘密") << kSecretArgon2id8MiB << false;
        QTest::newRow("Argon2id 1 KiB under") << QStringLiteral("秘密") << kSecretArgon2idJustUnder << false;
        QTest::newRow("Argon2id at both ceilings") << QStringLiteral("秘密") << kSecretArgon2idCeiling << true;
        QTest::newRow("Argon2id one pass over") << QStringLiteral("秘密") << kSecretArgon2idOnePassOver << false;
        QTest::newRow("Argon2id 1 KiB over") << QStringLiteral("秘密") << kSecretArgon2idJustOver << false;
        QTest::newRow("Argon2i") << QStringLiteral("秘密") << kSecretArgon2i << false;
        QTest::newRow("PBKDF2 at the ceiling") << QStringLiteral("秘密") << kSecretPbkdf2Ceiling << true;
        QTest::newRow("PBKDF2 of too many iterations") << QStringLiteral("秘密") << kSecretPbkdf2JustOver << false;
        // The salt of the floor's hash with dashes between its digits, which a lenient decoder would skip.
        QTest::newRow("PBKDF2 salt not hex") << QStringLiteral("秘密")
                                             << QString(kSecretPbkdf2Floor)
                                                    .replace(QStringLiteral("$5a065f2db17ea2a8042995787b3919c3$"),
                                                             QStringLiteral("$5a065f2d-b17e-a2a8-0429-95787b3919c3$"))
                                             << false;
        // An empty password against an empty hash never matches.
        QTest::newRow("nothing stored") << QString() << QString() << false;
        // Zero iterations is refused even though every field is well-formed hex.
        QTest::newRow("zero iterations") << QStringLiteral("x") << QStringLiteral("pbkdf2-sha256$0$00$00") << false;
    }
    void passwordHashes() {
        QFETCH(QString, password);
        QFETCH(QString, hash);
        QFETCH(bool, matches);
        QCOMPARE(db::verifyPassword(password, hash), matches);
    }

    // A stored hash outside the limits is refused on its parameters alone, before anything is derived: a doctored
    // one of 4 GiB would otherwise hold the login for minutes, if the memory could be had at all, and one of two
    // thousand million PBKDF2 iterations for about an hour. The stand-ins for libsodium's Argon2 check and for
    // Qt's HMAC count the derivations.
    void refusedBeforeAnythingIsDerived_data() {
        using namespace password_fixtures;
        QTest::addColumn<QString>("hash");
        QTest::addColumn<bool>("derived");
        // Rewrites the m and t fields of the floor's Argon2id string, memory in KiB and passes,
        // leaving the rest as it is.
        const auto withParameters = [](const char* parameters) {
            return QString(kSecretArgon2idFloor)
                .replace(QStringLiteral("m=19456,t=2"), QString::fromLatin1(parameters));
        };
        QTest::newRow("Argon2id at the floor, derived") << kSecretArgon2idFloor << true;
        // 4194305 KiB is 1 KiB over 4 GiB.
        QTest::newRow("Argon2id over 4 GiB") << withParameters("m=4194305,t=2") << false;
        // 1048576 KiB is 1 GiB, here run for 16 passes.
        QTest::newRow("Argon2id of 16 passes over 1 GiB") << withParameters("m=1048576,t=16") << false;
        QTest::newRow("Argon2id 1 KiB over") << kSecretArgon2idJustOver << false;
        QTest::newRow("Argon2id one pass over") << kSecretArgon2idOnePassOver << false;
        QTest::newRow("Argon2id of one pass") << kSecretArgon2idOnePass << false;
        QTest::newRow("Argon2id 1 KiB under") << kSecretArgon2idJustUnder << false;
        QTest::newRow("Argon2i") << kSecretArgon2i << false;
        // A trailing line feed is refused even on Argon2id, without reaching the verify call.
        QTest::newRow("Argon2id with a line feed after it") << kSecretArgon2idFloor + QStringLiteral("\n") << false;
        QTest::newRow("PBKDF2 at the floor, derived") << kSecretPbkdf2Floor << true;
        QTest::newRow("PBKDF2 one iteration over") << kSecretPbkdf2JustOver << false;
        QTest::newRow("PBKDF2 one iteration under") << kSecretPbkdf2JustUnder << false;
        QTest::newRow("PBKDF2 with an 8-byte salt") << kSecretPbkdf2ShortSalt << false;
        QTest::newRow("PBKDF2 with a 16-byte key") << kSecretPbkdf2ShortKey << false;
    }
    void refusedBeforeAnythingIsDerived() {
        QFETCH(QString, hash);
        QFETCH(bool, derived);
        g_derivations = 0;
        // With g_acceptAll set, any Argon2id hash that reaches libsodium matches, so a false
        // result means the program refused it on its parameters.
        g_acceptAll = true;
        const bool matched = db::verifyPassword(QStringLiteral("秘密"), hash);
        g_acceptAll = false;
        // A hash that passes the checks costs exactly one derivation; a refused one costs none.
        QCOMPARE(g_derivations, derived ? 1 : 0);
        // PBKDF2 at the floor still matches because its derivation really runs and 秘密 is its
        // password.
        QCOMPARE(matched, derived);
    }

    // The one test that hashes: a new hash is Argon2id as the program makes it, salted, and verifies.
    void newHashesAreArgon2id() {
        const QString h = db::hashPassword(QStringLiteral("秘密"));
        // New hashes carry m=65536, t=2 and p=1: 64 MiB, two passes, one lane.
        QVERIFY2(h.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(h));
        // The password does not appear in the hash text.
        QVERIFY(!h.contains(QStringLiteral("秘密")));
        QVERIFY(db::verifyPassword(QStringLiteral("秘密"), h));
        QVERIFY(!db::verifyPassword(QStringLiteral("秘"), h));
        // Hashing the same password again gives a different string, since each hash gets a new
        // salt.
        QVERIFY(db::hashPassword(QStringLiteral("秘密")) != h);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "test_money.moc"
