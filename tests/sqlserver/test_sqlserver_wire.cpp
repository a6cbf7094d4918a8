/*
 * Each case opens SqlServerStandIn, usually with a responder that builds the listener's reply from
 * the request, makes one db call, then compares what the listener recorded with what the program
 * sent. The cases cover Unicode parameters and their echo under two collations, and login fields
 * full of connection-string punctuation. They also cover values the ODBC driver cannot carry,
 * which are refused before any connection; the insert batch that reads back its own key; and which
 * of the server's messages becomes the DbError.
 */
#include "db/connection.h"
#include "sqlserver_stand_in.h"

#include <QTest>

using tds::Message;
using tds::Reply;
using tds::Request;

namespace {

// The string's UTF-16 units as they lie in memory, two bytes each: 业主 gives 4 bytes. On a
// little-endian host these are the bytes TDS carries for nvarchar.
QByteArray utf16Bytes(const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

} // namespace

// What the real Qt ODBC + FreeTDS stack puts on the wire for the program's statements and logins.
class TestSqlServerWire : public QObject {
    Q_OBJECT
private slots:
    void textGoesOutAsUnicodeAndComesBackIntact_data() {
        QTest::addColumn<QByteArray>("collation");
        QTest::addColumn<QString>("text");
        QTest::newRow("业主 on a Chinese database") << tds::kChinesePrcCiAs << QStringLiteral("业主");
        // A Latin1 collation's code page cannot hold these characters, so they only survive if
        // they travel as Unicode.
        QTest::newRow("代收代付 on a Western database") << tds::kLatin1CiAs << QStringLiteral("代收代付");
        QTest::newRow("outside GBK, extension A") << tds::kChinesePrcCiAs << QStringLiteral("刘䶮");
        QTest::newRow("outside GBK and the BMP") << tds::kChinesePrcCiAs << QStringLiteral("𠮷野家");
        // The empty text must still arrive as a non-null value, which is different from the null
        // second parameter.
        QTest::newRow("empty text") << tds::kLatin1CiAs << QStringLiteral("");
        // 1400 characters are 4200 bytes of UTF-8: more than the column's length, read in several pieces.
        QTest::newRow("longer in UTF-8 than the column") << tds::kChinesePrcCiAs << QString(1400, u'摘');
        // 4500 characters exceed nvarchar(4000): the declaration may then be NTEXT, and the echo
        // comes back cut to 4000 characters.
        QTest::newRow("longer than nvarchar(4000)") << tds::kChinesePrcCiAs << QString(4500, u'摘');
    }
    void textGoesOutAsUnicodeAndComesBackIntact() {
        QFETCH(QByteArray, collation);
        QFETCH(QString, text);
        SqlServerStandIn server(collation);
        // The stand-in echoes the text as an nvarchar(4000) column, as the program's columns are.
        server.listener.setResponder([](const Request& r) {
            // The reply is the first parameter's text, cut to 4000 characters as such a column
            // would hold it.
            return Reply::table({QStringLiteral("v")}, {{r.params.value(0).text().left(4000)}});
        });
        QCOMPARE(server.open(), std::nullopt);

        // The second parameter is a null QString, which must also go out as Unicode, marked null.
        const QVariant back =
            db::scalar(QStringLiteral("SELECT ?, ?"), {text, QVariant(QMetaType::fromType<QString>())});

        // Exactly one request holds SELECT, so the text went out in a single statement.
        const QList<Request> calls = server.listener.calls(QStringLiteral("SELECT"));
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls[0].declaration.startsWith(QStringLiteral("@P1 NVARCHAR"), Qt::CaseInsensitive) ||
                     calls[0].declaration.startsWith(QStringLiteral("@P1 NTEXT"), Qt::CaseInsensitive),
                 qPrintable(calls[0].declaration));
        const tds::Param value = calls[0].params.value(0);
        // On failure the message shows the parameter's TDS type in hex.
        QVERIFY2(value.isUnicodeText(), qPrintable(QString::number(value.type, 16)));
        QCOMPARE(value.value, utf16Bytes(text));
        QVERIFY(!value.isNull);
        const tds::Param null = calls[0].params.value(1);
        QVERIFY(null.isUnicodeText());
        QVERIFY(null.isNull);
        // The value read back must be the sent text, or its first 4000 characters when it is
        // longer.
        QCOMPARE(back.toString(), text.left(4000));
    }

    void loginValuesArriveAsTyped_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("database");
        const QString sa = QStringLiteral("sa");
        const QString wy = QStringLiteral("WY");
        // Each password holds characters that carry meaning in an ODBC connection string: ; } { =
        // quotes, and surrounding blanks.
        QTest::newRow("semicolon and closing brace") << sa << QStringLiteral("p;w}d") << wy;
        QTest::newRow("closing brace alone") << sa << QStringLiteral("}") << wy;
        QTest::newRow("braced word") << sa << QStringLiteral("{x}") << wy;
        QTest::newRow("doubled brace at the end") << sa << QStringLiteral("ab}}") << wy;
        QTest::newRow("equals and semicolon") << sa << QStringLiteral("x=y;z") << wy;
        QTest::newRow("blanks around") << sa << QStringLiteral(" pw ") << wy;
        QTest::newRow("quotes") << sa << QStringLiteral("'\"") << wy;
        QTest::newRow("Chinese") << sa << QStringLiteral("物业密码") << wy;
        QTest::newRow("odd user and database")
            << QStringLiteral("u;}") << QStringLiteral("pw") << QStringLiteral("W}Y;1");
    }
    void loginValuesArriveAsTyped() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, database);
        SqlServerStandIn server;
        // The listener is given the password, so the login goes through only if the password
        // arrives unchanged.
        server.listener.setPassword(password);
        QCOMPARE(server.open(user, password, database), std::nullopt);
        const QList<tds::Login> logins = server.listener.logins();
        // Exactly one login: the values were not retried in some other form.
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins[0].user, user);
        QCOMPARE(logins[0].password, password);
        QCOMPARE(logins[0].database, database);
    }

    void valueTheDriverCannotCarryIsRefusedBeforeConnecting_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("label");
        QTest::newRow("password") << 0 << QStringLiteral("密码");
        QTest::newRow("user") << 1 << QStringLiteral("用户名");
        QTest::newRow("database") << 2 << QStringLiteral("数据库名");
    }
    void valueTheDriverCannotCarryIsRefusedBeforeConnecting() {
        QFETCH(int, which);
        QFETCH(QString, label);
        SqlServerStandIn server;
        QStringList v{QStringLiteral("pw"), QStringLiteral("sa"), QStringLiteral("WY")};
        // A } directly followed by ; is what the driver cannot carry. Index 0 is the password, 1
        // the user and 2 the database, so open receives them as v[1], v[0], v[2].
        v[which] = QStringLiteral("a};b");
        const std::optional<QString> refused = server.open(v[1], v[0], v[2]);
        QVERIFY(refused);
        // The message starts with the field's label, such as 密码 for the password, and quotes the
        // offending };.
        QVERIFY2(refused->startsWith(label) && refused->contains(QStringLiteral("};")), qPrintable(*refused));
        // No login reached the listener and no connection is left open: the refusal happens before
        // connecting.
        QVERIFY(server.listener.logins().isEmpty());
        QVERIFY(!db::isOpen());
        // A } and a ; that are not adjacent are accepted, as with p;w}d in
        // loginValuesArriveAsTyped.
        QVERIFY(db::odbcRefusal(QStringLiteral("密码"), QStringLiteral("a}b;")) == std::nullopt);
    }

    void insertReadsItsKeyInTheSameBatch() {
        SqlServerStandIn server;
        server.listener.setResponder([](const Request& r) {
            // As the server answers under SET NOCOUNT ON: two statements without a count, then the key.
            if (r.sql.contains(QStringLiteral("SCOPE_IDENTITY")))
                return Reply::table({QStringLiteral("FK_ID")}, {{qlonglong(4711)}}, 2);
            // Any other statement, a separate key read among them, fails with error 208, so the
            // key can only come from the insert's own batch.
            return Reply::failure({{208, 16, QStringLiteral("Invalid object name.")}});
        });
        QCOMPARE(server.open(), std::nullopt);
        const QString sql = db::dialect().insertReturningKey(QStringLiteral("DSDF付款记录New"), QStringLiteral("FK_ID"),
                                                             {QStringLiteral("名称"), QStringLiteral("金额")});
        // 12.34 goes in through the dialect's money value; 4711 can only come from the listener's
        // reply.
        QCOMPARE(db::insertReturningKey(
                     sql, {QStringLiteral("统一付款"), db::dialect().moneyValue(db::Money::fromCents(1234))}),
                 4711);

        // One call inserts and hands back the key (FreeTDS may follow it with an sp_unprepare of its own).
        const QList<Request> requests = server.listener.calls(QStringLiteral("INSERT"));
        // The insert and the key read travel as one request.
        QCOMPARE(requests.size(), 1);
        // The driver sends the ? placeholders as @P1 and @P2.
        QCOMPARE(requests[0].sql,
                 QStringLiteral("SET NOCOUNT ON; INSERT INTO DSDF付款记录New (名称, 金额) VALUES (@P1, @P2); "
                                "SELECT CAST(SCOPE_IDENTITY() AS bigint) AS FK_ID"));
        QCOMPARE(requests[0].params.value(0).text(), QStringLiteral("统一付款"));
    }

    void shownErrorIsTheServersFirst_data() {
        QTest::addColumn<QList<Message>>("messages");
        // A trailing message of the kind that follows a failed statement on the server. The error
        // shown must not be this one.
        const Message terminated{3621, 0, QStringLiteral("The statement has been terminated.")};
        QTest::newRow("foreign key, in Chinese")
            << QList<Message>{{547, 16, QStringLiteral("INSERT 语句与 FOREIGN KEY 约束\"FK_付款\"冲突。")}, terminated};
        QTest::newRow("duplicate key") << QList<Message>{
            {2627, 14, QStringLiteral("Violation of PRIMARY KEY constraint 'PK_x'.")}, terminated};
        // A deadlock brings a single message, with nothing after it.
        QTest::newRow("deadlock victim") << QList<Message>{
            {1205, 13,
             QStringLiteral("Transaction (Process ID 52) was deadlocked on lock resources "
                            "with another process and has been chosen as the deadlock "
                            "victim. Rerun the transaction.")}};
    }
    void shownErrorIsTheServersFirst() {
        QFETCH(QList<Message>, messages);
        SqlServerStandIn server;
        server.listener.setResponder([&](const Request&) { return Reply::failure(messages); });
        QCOMPARE(server.open(), std::nullopt);
        try {
            db::execAffected(QStringLiteral("UPDATE DSDF付款记录New SET 金额 = ? WHERE FK_ID = ?"),
                             {QStringLiteral("1.0000"), qlonglong(1)});
            QFAIL("the statement was refused, yet no error came back");
        } catch (const db::DbError& e) {
            // The DbError carries the number and text of the first message, not of the trailing
            // 3621.
            QCOMPARE(e.number(), messages[0].number);
            QCOMPARE(e.description(), messages[0].text);
        }
    }
};

QTEST_GUILESS_MAIN(TestSqlServerWire)
#include "test_sqlserver_wire.moc"
