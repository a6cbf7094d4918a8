#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>

class QThread;

// A small SQL Server stand-in on 127.0.0.1 for tests: it speaks enough TDS 7.4 to take a client's pre-login and
// login, records what arrives (the login record, SQL batches, RPC calls with each parameter's declared type and
// raw bytes) and answers each request as the test scripts it. Lets the real ODBC stack be checked without a server.
namespace tds {

// Database collations as the server announces them at login (LCID, flags, sort id).
inline const QByteArray kChinesePrcCiAs = QByteArray::fromHex("0408d00000");
inline const QByteArray kLatin1CiAs = QByteArray::fromHex("0904d00034");

// TDS type bytes the tests look at.
enum Type : quint8 {
    kIntN = 0x26,
    kDateN = 0x28,
    kDateTime2N = 0x2A,
    kNText = 0x63,
    kMoneyN = 0x6E,
    kDateTimeN = 0x6F,
    kBigVarChar = 0xA7,
    kNVarChar = 0xE7,
};

struct Login {
    QString user;
    QString password;
    QString database;
    QString app;
};

struct Param {
    QString name;
    quint8 type = 0;
    quint32 maxLength = 0; // declared length in bytes (0xFFFF: a MAX type)
    bool isNull = false;
    QByteArray value; // as sent: UTF-16LE for the N types, the code page's bytes for VARCHAR
    QString text() const {
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(value.constData()), value.size() / 2);
    }
    bool isUnicodeText() const { return type == kNVarChar || type == kNText || type == 0xEF; }
};

struct Request {
    enum class Kind { Batch, Rpc, Transaction, Unreadable };
    Kind kind = Kind::Batch;
    QString sql;         // batch text, or the statement an sp_executesql / sp_prepexec call carries
    QString declaration; // the parameter declarations of that call ("@P1 nvarchar(4000),@P2 bigint")
    QString procedure;
    QList<Param> params; // the values, without the statement and its declarations
};

struct Message {
    int number = 0;
    int severity = 16; // above 10 an error, else an informational message
    QString text;
};

// What the stand-in answers to one request. Columns are typed by the QVariant of the first row:
// qlonglong -> bigint, QString -> nvarchar, a QString ending in "$" -> money (the digits before it).
struct Reply {
    QList<Message> messages;
    QStringList columns;
    QList<QVariantList> rows;
    int quietStatements = 0; // statements before the result that report no count (SET NOCOUNT ON)
    int affected = -1;       // a row count to report, or none

    static Reply done() { return {}; }
    static Reply rowsAffected(int n) {
        Reply r;
        r.affected = n;
        return r;
    }
    static Reply table(const QStringList& cols, const QList<QVariantList>& data, int quiet = 0) {
        Reply r;
        r.columns = cols;
        r.rows = data;
        r.quietStatements = quiet;
        return r;
    }
    static Reply failure(const QList<Message>& msgs) {
        Reply r;
        r.messages = msgs;
        return r;
    }
};

class Listener {
public:
    explicit Listener(const QByteArray& collation = kChinesePrcCiAs);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    quint16 port() const { return m_port; }
    QString server() const; // "127.0.0.1,PORT" as a client names it

    // A login whose password differs is refused with error 18456; empty accepts any.
    void setPassword(const QString& password);
    void setResponder(std::function<Reply(const Request&)> responder);

    QList<Login> logins() const;
    QList<Request> requests() const;
    // The RPC calls whose statement contains the text, in arrival order.
    QList<Request> calls(const QString& containing) const;
    // Drops the requests recorded so far (the driver's own after a login), keeping the logins.
    void forgetRequests();

private:
    void serve();
    void talk(class Connection& c);
    Reply answer(const Request& r);

    mutable QMutex m_mutex;
    QByteArray m_collation;
    QString m_password;
    std::function<Reply(const Request&)> m_responder;
    QList<Login> m_logins;
    QList<Request> m_requests;
    std::atomic<bool> m_stop{false};
    std::atomic<quint16> m_port{0};
    std::unique_ptr<QThread> m_thread;
};

} // namespace tds
