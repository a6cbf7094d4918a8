#pragma once

#include <QString>

// Password hashes made once, so that no test spends its time hashing: the Argon2 ones by libsodium's
// crypto_pwhash_str_alg, the PBKDF2-HMAC-SHA256 ones by Python's hashlib.pbkdf2_hmac (a second implementation
// beside the one the program verifies with). Each is a true hash of the password named, so a refusal can only
// come from the floor or the ceiling.
namespace password_fixtures {

// "s3cret", Argon2id at the floor: 2 passes over 19 MiB.
inline const QString kS3cretArgon2id =
    QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$fb40oiOUYzeqA/BtM759Fw$cO5V2q28odIIDfaNPi/VpRTQ80LSaiWE725QHKafJw4");
// "s3cret", Argon2id as new hashes are made: 2 passes over 64 MiB.
inline const QString kS3cretArgon2idNew =
    QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$yafniiGuVwXxf9FZ8kWbQQ$StVd4DkexnE0gbVEPVT8dt7q4a1qWOhBLUNQmtdoMfY");
// "旧", PBKDF2 as the first versions stored it (120,000 iterations) and as later ones did (600,000).
inline const QString kOldPbkdf2At120k =
    QStringLiteral("pbkdf2-sha256$120000$b06cf75402cb474038a1014788baf491$"
                   "396ad302d56c5305417a00136af404ceebe7311b06efc87dd350c803de38d50a");
inline const QString kOldPbkdf2At600k =
    QStringLiteral("pbkdf2-sha256$600000$43d7d74aa4d02a9486494906fca92478$"
                   "f44eb650272784dcc5e011ba7b848429849f28d16c24f80c42a56839fa2577a9");

// "秘密" at the floor of each format, and just below it.
inline const QString kSecretArgon2idFloor =
    QStringLiteral("$argon2id$v=19$m=19456,t=2,p=1$kcVQjSripdkpMWkp0oA5zw$Z8z0Kf8ZCc4v5tFFIwkGRDZefgKmf7rTHUxsIOlmn2c");
inline const QString kSecretArgon2idOnePass =
    QStringLiteral("$argon2id$v=19$m=65536,t=1,p=1$jLDBxxQvYtYnRgrMEdV7aA$nIqqhLp6SFNHhQcLZz+BnhjcGzInFgIxLDnflJ5shzg");
inline const QString kSecretArgon2id8MiB =
    QStringLiteral("$argon2id$v=19$m=8192,t=2,p=1$/EbwVZJWq8IOWWSHVqbAyQ$PE2JAoJQhZCGUF4eVwTCMGG4YU82BGorMOZAGWI9zkY");
inline const QString kSecretArgon2idJustUnder =
    QStringLiteral("$argon2id$v=19$m=19455,t=2,p=1$XAXHluKOntLDVJGrvem/Sg$FwjKNtpnX/sS8PEKYb+DQCBSyum69l5ExWsNaGWAsO0");
inline const QString kSecretPbkdf2Floor =
    QStringLiteral("pbkdf2-sha256$120000$5a065f2db17ea2a8042995787b3919c3$"
                   "ac2c62afb4cecd0721e4316b640e2cc0832c5061eabefbd4a25eb02c567a36a4");
inline const QString kSecretPbkdf2OneIteration =
    QStringLiteral("pbkdf2-sha256$1$8ebdd97309a1fc45924b0806243b6355$"
                   "4bebba47ad54a0f1e67c26802bedc8dfd5b7def0c18a24ca63a148fff8b17200");
inline const QString kSecretPbkdf2JustUnder =
    QStringLiteral("pbkdf2-sha256$119999$bb7bd90c6e76eacea1576833eab2a6df$"
                   "ca25fbaaeb42d35aa995a02326fbe0ab3461136fda6fe49a274e4c79395b0cd1");
inline const QString kSecretPbkdf2ShortSalt =
    QStringLiteral("pbkdf2-sha256$120000$b00bfaabc9d4a6c8$"
                   "246b56b620d59c4fc1568e9de25abe8bf6f983c68e180dbace2eee016d1a2129");
inline const QString kSecretPbkdf2ShortKey =
    QStringLiteral("pbkdf2-sha256$120000$055a22385c67353b91f20fd6f08e9b47$ab5b3eeaf09e894447d5c7b08a89749b");
// "秘密" at the floor with a salt whose key ends in a zero byte; and the same with that byte left off, which the zero
// that ends every decoded byte array would make whole again to a comparison reading past the key.
inline const QString kSecretPbkdf2KeyEndsInZero =
    QStringLiteral("pbkdf2-sha256$120000$c13153ef2bc6b3d007dd30b6c7141878$"
                   "3c64bdc359c6923b581f3fa4bf7d37d6411c94b7b5b4a8d1b60909e6192eb700");
inline const QString kSecretPbkdf2KeyLessItsZero =
    QStringLiteral("pbkdf2-sha256$120000$c13153ef2bc6b3d007dd30b6c7141878$"
                   "3c64bdc359c6923b581f3fa4bf7d37d6411c94b7b5b4a8d1b60909e6192eb7");

// "秘密" at the ceilings of each format, and just above them; and in the Argon2 variant that is not accepted.
inline const QString kSecretArgon2idCeiling = QStringLiteral(
    "$argon2id$v=19$m=262144,t=3,p=1$8gc+NVm0nG2JZPfRZyAIDA$PrSFSgoD2lIkoRQ561lBJusDTYuG8NIyBhw40sbN/I4");
inline const QString kSecretArgon2idOnePassOver =
    QStringLiteral("$argon2id$v=19$m=19456,t=4,p=1$WEp0svQg6wHKzOfhJNPWiw$sfXvf8aPsy3+k7WnH6+we0z+fMIUs2NqaucS+1s1gWg");
inline const QString kSecretArgon2idJustOver = QStringLiteral(
    "$argon2id$v=19$m=262145,t=2,p=1$rSQrlXGv0yBaiv1UuJnrog$Pxa3EmEBhIWFq8TtzJSWUH3hP+/0ngr1UmrupmW/OOk");
inline const QString kSecretArgon2i =
    QStringLiteral("$argon2i$v=19$m=19456,t=3,p=1$cqfkKuW2/Js7tJOpWLZJdg$yyTLrgeNx1QHTp/n5Pfj3WuQVclN9mAhMbQrdnOE0GM");
inline const QString kSecretPbkdf2Ceiling =
    QStringLiteral("pbkdf2-sha256$1000000$9a2721033d78050f3c5cab918ba8b436$"
                   "e49dbaffa667ccd04a7e66801b885d2d3f33dd3ecbfcac37e47778b91262b790");
inline const QString kSecretPbkdf2JustOver =
    QStringLiteral("pbkdf2-sha256$1000001$5820c201fdcdd4b5283f46d27cb16bd9$"
                   "b0c72585efbbb0c4db0b65e04a205c1dd4075d38d8b7c5851962df5529d952e6");

} // namespace password_fixtures
