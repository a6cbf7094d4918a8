/*
 * Runs a fake TDS server on localhost that a SQL Server client under test can log in to and query.
 * A listener thread accepts connections and hands each to a worker thread, where Connection joins
 * packets into whole messages and talk() dispatches on the packet type. Payloads are parsed with
 * the In reader, each request is recorded under m_mutex and passed to the responder a test
 * installed, and the Reply it returns is written back as a token stream by the Out-based helpers.
 * Setting m_stop, which the destructor does, ends the accept loop and every read that finds no
 * data waiting, and the destructor then waits for the threads.
 */
#include "tds_listener.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <vector>

namespace tds {

namespace {

// Values of the first header byte; talk() switches on them, and every answer goes back as
// kTabular.
enum PacketType : quint8 {
    kSqlBatch = 1,
    kRpc = 3,
    kTabular = 4,
    kAttention = 6,
    kTransactionManager = 14,
    kLogin7 = 16,
    kPreLogin = 18,
};

// Bytes that open each item in a reply token stream.
enum Token : quint8 {
    kReturnStatus = 0x79,
    kReturnValue = 0xAC,
    kColMetadata = 0x81,
    kError = 0xAA,
    kInfo = 0xAB,
    kLoginAck = 0xAD,
    kRow = 0xD1,
    kEnvChange = 0xE3,
    kDone = 0xFD,
    kDoneProc = 0xFE,
    kDoneInProc = 0xFF,
};

// Status bits of the DONE-family tokens; kDoneMore tells the client that more results follow in
// the same reply.
constexpr quint16 kDoneMore = 0x01;
constexpr quint16 kDoneError = 0x02;
constexpr quint16 kDoneCount = 0x10;
constexpr quint16 kDoneAttention = 0x20;
// Packet size including the 8-byte header, announced at login and used by write(), so each packet
// body holds at most 4088 bytes.
constexpr int kPacketSize = 4096;

// Little-endian writer for token streams.
struct Out {
    // Accumulated output; callers take it whole through .b.
    QByteArray b;
    void u8(quint8 v) { b.append(char(v)); }
    void u16(quint16 v) {
        u8(quint8(v));
        u8(quint8(v >> 8));
    }
    void u32(quint32 v) {
        u16(quint16(v));
        u16(quint16(v >> 16));
    }
    void u64(quint64 v) {
        u32(quint32(v));
        u32(quint32(v >> 32));
    }
    // Raw UTF-16 code units, two bytes each, with no length and no terminator.
    void utf16(const QString& s) { b.append(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }
    // A one-byte count of UTF-16 units, then the text: "master" writes 6 and then 12 bytes.
    void bVarchar(const QString& s) {
        u8(quint8(s.size()));
        utf16(s);
    }
    void usVarchar(const QString& s) {
        u16(quint16(s.size()));
        utf16(s);
    }
    // A token whose USHORT length covers what the callback writes.
    template <typename Fn> void sized(quint8 token, Fn&& fn) {
        // The body is built in its own Out first, so its size is known before the token and the
        // length are written.
        Out inner;
        fn(inner);
        u8(token);
        u16(quint16(inner.b.size()));
        b += inner.b;
    }
};

// Little-endian reader that marks itself bad instead of reading past the end.
struct In {
    // Held by reference, so the array must outlive the reader.
    const QByteArray& b;
    qsizetype pos = 0;
    bool bad = false;
    // Once bad is set it stays set and every later read yields zero or empty, so a caller can read
    // a whole structure and check bad once.
    bool has(qsizetype n) {
        if (pos + n > b.size())
            bad = true;
        return !bad;
    }
    quint8 u8() { return has(1) ? quint8(b[pos++]) : 0; }
    quint16 u16() {
        // Kept in a named local so the low byte is read first; two u8() calls in one expression
        // would run in an unspecified order.
        const quint16 lo = u8();
        return quint16(lo | (u8() << 8));
    }
    quint32 u32() {
        const quint32 lo = u16();
        return lo | (quint32(u16()) << 16);
    }
    quint64 u64() {
        const quint64 lo = u32();
        return lo | (quint64(u32()) << 32);
    }
    QByteArray bytes(qsizetype n) {
        // A negative count returns empty without setting bad.
        if (n < 0 || !has(n))
            return {};
        const QByteArray out = b.mid(pos, n);
        pos += n;
        return out;
    }
    QString utf16(qsizetype chars) {
        // chars counts UTF-16 units; a short read gives an empty string and sets bad.
        const QByteArray raw = bytes(chars * 2);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
    }
    bool atEnd() const { return pos >= b.size(); }
};

// The first u32 is the headers block's total length, counting itself; below 4 or past the payload,
// pos goes back to the start and the payload is read as if it had no headers. With total 22 at
// position 0, reading resumes at 22.
void skipAllHeaders(In& in) {
    // TDS 7.2 and later put a block of headers (transaction descriptor, ...) before the request.
    const qsizetype start = in.pos;
    const quint32 total = in.u32();
    if (total < 4 || start + qsizetype(total) > in.b.size()) {
        in.pos = start;
        return;
    }
    in.pos = start + total;
}

// A request may name a procedure by number rather than by name; unknown numbers become "proc#N",
// e.g. "proc#7".
QString procedureName(quint16 id) {
    switch (id) {
    case 10:
        return QStringLiteral("sp_executesql");
    case 11:
        return QStringLiteral("sp_prepare");
    case 12:
        return QStringLiteral("sp_execute");
    case 13:
        return QStringLiteral("sp_prepexec");
    case 15:
        return QStringLiteral("sp_unprepare");
    default:
        return QStringLiteral("proc#%1").arg(id);
    }
}

// Types whose TYPE_INFO carries a 5-byte collation after the maximum length.
bool isCharType(quint8 t) {
    return t == 0xA7 || t == 0xAF || t == kNVarChar || t == 0xEF || t == 0x23 || t == kNText;
}

// One parameter: name, status, TYPE_INFO and value. Returns false on a type it does not know.
bool readParam(In& in, Param& p) {
    // The name's length is a one-byte count of UTF-16 units.
    p.name = in.utf16(in.u8());
    in.u8(); // status flags
    p.type = in.u8();
    switch (p.type) {
    case 0x30:
    case 0x32:
    case 0x34:
    case 0x38:
    case 0x3A:
    case 0x3B:
    case 0x3C:
    case 0x3D:
    case 0x3E:
    case 0x7A:
    case 0x7F: {
        // Fixed-size types carry no length byte, and the value is exactly the size in this table,
        // which is also stored as maxLength.
        static const QHash<quint8, int> sizes{{0x30, 1}, {0x32, 1}, {0x34, 2}, {0x38, 4}, {0x3A, 4}, {0x3B, 4},
                                              {0x3C, 8}, {0x3D, 8}, {0x3E, 8}, {0x7A, 4}, {0x7F, 8}};
        p.maxLength = quint32(sizes.value(p.type));
        p.value = in.bytes(sizes.value(p.type));
        return !in.bad;
    }
    case 0x26:
    case 0x68:
    case 0x6D:
    case 0x6E:
    case 0x6F:
    case 0x24:
    case 0x6A:
    case 0x6C: {
        // One-byte maximum length, then for two of these types precision and scale, then a
        // one-byte actual length, where 0 means NULL.
        p.maxLength = in.u8();
        if (p.type == 0x6A || p.type == 0x6C) {
            in.u8(); // precision
            in.u8(); // scale
        }
        const quint8 n = in.u8();
        p.isNull = n == 0;
        p.value = in.bytes(n);
        return !in.bad;
    }
    case kDateN:
    case 0x29:
    case kDateTime2N:
    case 0x2B: {
        // kDateN carries no scale byte; the other three do.
        if (p.type != kDateN)
            in.u8(); // scale
        const quint8 n = in.u8();
        p.isNull = n == 0;
        p.value = in.bytes(n);
        return !in.bad;
    }
    case 0xA5:
    case 0xA7:
    case 0xAD:
    case 0xAF:
    case kNVarChar:
    case 0xEF: {
        // A two-byte maximum length; 0xFFFF announces a value sent in chunks.
        p.maxLength = in.u16();
        if (isCharType(p.type))
            in.bytes(5); // collation
        if (p.maxLength == 0xFFFF) {
            // A MAX type: total length, then chunks until an empty one.
            const quint64 total = in.u64();
            // An all-ones total marks NULL; the total is not used otherwise.
            p.isNull = total == ~quint64(0);
            if (p.isNull)
                return !in.bad;
            // Chunks are appended until a zero-length chunk ends the value.
            for (quint32 chunk = in.u32(); chunk != 0 && !in.bad; chunk = in.u32())
                p.value += in.bytes(chunk);
            return !in.bad;
        }
        const quint16 n = in.u16();
        // Here an actual length of 0xFFFF means NULL, whereas for the one-byte-length types 0
        // does.
        p.isNull = n == 0xFFFF;
        if (!p.isNull)
            p.value = in.bytes(n);
        return !in.bad;
    }
    case 0x22:
    case 0x23:
    case kNText: {
        // Four-byte maximum length and actual length; an all-ones actual length means NULL.
        p.maxLength = in.u32();
        if (isCharType(p.type))
            in.bytes(5);
        const quint32 n = in.u32();
        p.isNull = n == 0xFFFFFFFF;
        if (!p.isNull)
            p.value = in.bytes(n);
        return !in.bad;
    }
    default:
        // An unknown type cannot be skipped, since its length is unknown, so readRpc stops there.
        return false;
    }
}

// Reads the procedure name or number, then parameters until the payload runs out, then separates
// the statement and its declaration from the statement's own parameters.
Request readRpc(const QByteArray& payload) {
    In in{payload};
    skipAllHeaders(in);
    Request r;
    r.kind = Request::Kind::Rpc;
    const quint16 nameLength = in.u16();
    // A name length of 0xFFFF means a procedure number follows in place of a name.
    r.procedure = nameLength == 0xFFFF ? procedureName(in.u16()) : in.utf16(nameLength);
    in.u16(); // option flags
    QList<Param> all;
    while (!in.atEnd() && !in.bad) {
        Param p;
        if (!readParam(in, p)) {
            r.kind = Request::Kind::Unreadable;
            // The offending type is kept in sql, and answer() sends it back inside an error
            // message.
            r.sql = QStringLiteral("parameter of type 0x") + QString::number(p.type, 16);
            return r;
        }
        all.append(p);
    }
    // A truncated parameter also makes the request Unreadable, but the parameters read so far are
    // kept.
    if (in.bad)
        r.kind = Request::Kind::Unreadable;
    int first = 0;
    // sp_executesql passes the statement first and its declaration second; sp_prepexec passes the
    // handle first, the declaration second and the statement third. So an sp_executesql call with
    // 4 parameters leaves 2 in r.params, and any other procedure keeps all of them.
    if (r.procedure == QStringLiteral("sp_executesql") && all.size() >= 1) {
        r.sql = all[0].text();
        r.declaration = all.size() > 1 ? all[1].text() : QString();
        first = 2;
    } else if (r.procedure == QStringLiteral("sp_prepexec") && all.size() >= 3) {
        r.declaration = all[1].text();
        r.sql = all[2].text();
        first = 3;
    }
    r.params = all.mid(first);
    return r;
}

Login readLogin(const QByteArray& payload) {
    // Each field is an offset/length pair at a fixed position in the login record; the offset
    // counts from the payload start and the length is in UTF-16 units.
    auto field = [&](qsizetype at, bool password = false) {
        In f{payload, at};
        const quint16 offset = f.u16();
        const quint16 chars = f.u16();
        // mid() clips an offset or length that runs past the payload.
        QByteArray raw = payload.mid(offset, chars * 2);
        if (password) {
            // Each byte went out with its nibbles swapped and XORed with 0xA5.
            for (char& c : raw) {
                // XOR first, then swap the nibbles: byte 0xB3 becomes 0x16 and then 0x61, 'a'.
                const quint8 x = quint8(c) ^ 0xA5;
                c = char(quint8((x << 4) | (x >> 4)));
            }
        }
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2);
    };
    // Builds Login from four fields; only the one at 44 is decoded as a password.
    return {field(40), field(44, true), field(68), field(48)};
}

QByteArray preLoginAnswer() {
    // VERSION 15.0.2000, ENCRYPTION not supported (so the login goes in the clear), INSTOPT, MARS off.
    Out o;
    const quint8 tokens[] = {0, 1, 2, 4};
    const quint16 lengths[] = {6, 1, 1, 1};
    // Four table entries of 5 bytes (token, offset, length) plus the 0xFF terminator put the data
    // at 21, so the offsets are 21, 27, 28 and 29.
    quint16 offset = 4 * 5 + 1;
    for (int i = 0; i < 4; ++i) {
        o.u8(tokens[i]);
        // The prelogin table is big-endian, unlike the token streams.
        o.b.append(char(offset >> 8)).append(char(offset & 0xFF));
        o.b.append(char(lengths[i] >> 8)).append(char(lengths[i] & 0xFF));
        offset = quint16(offset + lengths[i]);
    }
    o.u8(0xFF);
    o.b.append(QByteArray::fromHex("0f0007d00000"));
    // One byte for each of the last three options, after the 6 version bytes.
    o.u8(2);
    o.u8(0);
    o.u8(0);
    return o.b;
}

// A character-valued change: type, new value, then an empty old value.
void envChange(Out& o, quint8 type, const QString& value) {
    o.sized(kEnvChange, [&](Out& e) {
        e.u8(type);
        e.bVarchar(value);
        e.bVarchar(QString());
    });
}

// A byte-valued change with one-byte lengths, used for the collation and for transaction
// descriptors.
void envChangeBytes(Out& o, quint8 type, const QByteArray& newValue, const QByteArray& oldValue) {
    o.sized(kEnvChange, [&](Out& e) {
        e.u8(type);
        e.u8(quint8(newValue.size()));
        e.b += newValue;
        e.u8(quint8(oldValue.size()));
        e.b += oldValue;
    });
}

// Every DONE-family token takes 13 bytes: token, status, current command and an 8-byte count.
void done(Out& o, quint8 token, quint16 status, quint64 count = 0) {
    o.u8(token);
    o.u16(status);
    o.u16(0xC1); // current command: SELECT
    o.u64(count);
}

void message(Out& o, const Message& m) {
    o.sized(m.severity > 10 ? kError : kInfo, [&](Out& e) {
        e.u32(quint32(m.number));
        e.u8(1);
        e.u8(quint8(m.severity));
        e.usVarchar(m.text);
        e.bVarchar(QStringLiteral("LISTENER"));
        e.bVarchar(QString());
        e.u32(1);
    });
}

bool isMoney(const QVariant& v) {
    // A money value is given as a string ending in '$'.
    return v.metaType().id() == QMetaType::QString && v.toString().endsWith(u'$');
}

void resultSet(Out& o, const Reply& r, const QByteArray& collation) {
    // Column types come from the first row: a '$' string gives kMoneyN, any other string kNVarChar
    // of up to 8000 bytes with the collation, and anything else kIntN of 8 bytes. With no rows,
    // every column is declared kIntN.
    const QVariantList& first = r.rows.isEmpty() ? QVariantList() : r.rows.first();
    o.u8(kColMetadata);
    o.u16(quint16(r.columns.size()));
    for (int i = 0; i < r.columns.size(); ++i) {
        const QVariant sample = i < first.size() ? first[i] : QVariant();
        o.u32(0);      // user type
        o.u16(0x0009); // nullable, updatable unknown
        if (isMoney(sample)) {
            o.u8(kMoneyN);
            o.u8(8);
        } else if (sample.metaType().id() == QMetaType::QString) {
            o.u8(kNVarChar);
            o.u16(8000);
            o.b += collation;
        } else {
            o.u8(kIntN);
            o.u8(8);
        }
        o.bVarchar(r.columns[i]);
    }
    // Each value is written by its column's type, not its own, so in a string column a number goes
    // out as its text.
    for (const QVariantList& row : r.rows) {
        o.u8(kRow);
        for (int i = 0; i < r.columns.size(); ++i) {
            const QVariant sample = i < first.size() ? first[i] : QVariant();
            const QVariant v = i < row.size() ? row[i] : QVariant();
            if (isMoney(sample)) {
                if (v.isNull()) {
                    o.u8(0);
                    continue;
                }
                // Money travels as ten-thousandths, high half first.
                const QString digits = v.toString().chopped(1);
                // "12.5$" becomes 125000 ten-thousandths, written as 0 for the high half and
                // 125000 for the low half.
                const qint64 units = qRound64(digits.toDouble() * 10000);
                o.u8(8);
                o.u32(quint32(quint64(units) >> 32));
                o.u32(quint32(units));
            } else if (sample.metaType().id() == QMetaType::QString) {
                if (v.isNull()) {
                    // For kNVarChar a length of 0xFFFF marks NULL; otherwise the length counts
                    // bytes, not characters.
                    o.u16(0xFFFF);
                    continue;
                }
                const QString text = v.toString();
                o.u16(quint16(text.size() * 2));
                o.utf16(text);
            } else if (v.isNull()) {
                o.u8(0);
            } else {
                o.u8(8);
                // A value that is not numeric gives toLongLong()'s 0.
                o.u64(quint64(v.toLongLong()));
            }
        }
    }
}

// The handle an sp_prepexec call gets back in its first (output) parameter.
void preparedHandle(Out& o, qint32 handle) {
    // Unlike most tokens this one carries no length of its own.
    o.u8(kReturnValue);
    // Ordinal 0, name, output status, user type, flags, then kIntN with a maximum length of 4, an
    // actual length of 4 and the value.
    o.u16(0);
    o.bVarchar(QStringLiteral("@handle"));
    o.u8(0x01); // output parameter
    o.u32(0);
    o.u16(0x0009);
    o.u8(kIntN);
    o.u8(4);
    o.u8(4);
    o.u32(quint32(handle));
}

// Writes one DONE with MORE for each quiet statement, then the messages, then at most one of
// these: an error DONE, a result set, or an affected count. A reply with no columns and a negative
// affected count gets none of them. An RPC reply then carries its return status and, for
// sp_prepexec, handle 1, and it ends with DONEPROC; a batch ends with DONE.
QByteArray replyTokens(const Reply& r, bool rpc, const QByteArray& collation, bool prepared = false) {
    Out o;
    const quint8 inner = rpc ? kDoneInProc : kDone;
    for (int i = 0; i < r.quietStatements; ++i)
        done(o, inner, kDoneMore);
    bool failed = false;
    for (const Message& m : r.messages) {
        message(o, m);
        // Any message above severity 10 counts as a failure, and the reply's result set is then
        // dropped.
        failed = failed || m.severity > 10;
    }
    if (failed) {
        done(o, inner, quint16(kDoneError | kDoneMore));
    } else if (!r.columns.isEmpty()) {
        resultSet(o, r, collation);
        done(o, inner, quint16(kDoneCount | kDoneMore), quint64(r.rows.size()));
    } else if (r.affected >= 0) {
        done(o, inner, quint16(kDoneCount | kDoneMore), quint64(r.affected));
    }
    if (rpc) {
        o.u8(kReturnStatus);
        o.u32(failed ? 1 : 0);
        if (prepared)
            preparedHandle(o, 1);
        done(o, kDoneProc, failed ? kDoneError : 0);
    } else {
        done(o, kDone, failed ? kDoneError : 0);
    }
    return o.b;
}

} // namespace

// Serves one socket; used only by the worker thread that created that socket.
class Connection {
public:
    explicit Connection(QTcpSocket* s, const std::atomic<bool>& stop) : m_socket(s), m_stop(stop) {}

    // One whole message (packets up to end-of-message); false when the peer went away or the listener stops.
    bool read(quint8& type, QByteArray& payload) {
        payload.clear();
        for (;;) {
            QByteArray header;
            if (!readExactly(8, header))
                return false;
            type = quint8(header[0]);
            // The length is big-endian and includes the 8-byte header, so a value below 8 ends the
            // connection.
            const quint16 length = qFromBigEndian<quint16>(header.constData() + 2);
            QByteArray body;
            if (length < 8 || !readExactly(length - 8, body))
                return false;
            payload += body;
            // Status bit 0x01 ends the message; the bodies of the earlier packets are joined and
            // their headers dropped.
            if (quint8(header[1]) & 0x01)
                return true;
        }
    }

    void write(quint8 type, const QByteArray& payload) {
        qsizetype at = 0;
        quint8 id = 1;
        // The do-while sends an empty payload as a single header-only packet.
        do {
            const qsizetype n = qMin<qsizetype>(kPacketSize - 8, payload.size() - at);
            const bool last = at + n >= payload.size();
            QByteArray packet(8, '\0');
            packet[0] = char(type);
            packet[1] = char(last ? 0x01 : 0x00);
            qToBigEndian<quint16>(quint16(n + 8), packet.data() + 2);
            packet[4] = 0;
            packet[5] = 0x35;
            // Packet numbers count from 1 within each message and wrap from 255 to 0.
            packet[6] = char(id++);
            packet += payload.mid(at, n);
            m_socket->write(packet);
            at += n;
        } while (at < payload.size());
        // Waits up to 5 seconds for the data to go out; the result is not checked.
        m_socket->waitForBytesWritten(5000);
    }

private:
    bool readExactly(qsizetype n, QByteArray& out) {
        while (out.size() < n) {
            // Polls in 100 ms steps, so stop is noticed within about 100 ms even when the client
            // is silent; data already buffered is still read.
            if (m_socket->bytesAvailable() == 0) {
                if (m_stop || m_socket->state() != QAbstractSocket::ConnectedState)
                    return false;
                m_socket->waitForReadyRead(100);
                continue;
            }
            // Reads no more than is missing, so the next packet stays buffered.
            out += m_socket->read(n - out.size());
        }
        return true;
    }

    QTcpSocket* m_socket;
    // The Listener's flag; it outlives every Connection because the destructor waits for all the
    // threads.
    const std::atomic<bool>& m_stop;
};

namespace {

// Hands each accepted socket to a thread of its own, so one client holding a connection open does not keep
// the next one from logging in.
class Acceptor : public QTcpServer {
public:
    explicit Acceptor(std::function<void(qintptr)> onSocket) : m_onSocket(std::move(onSocket)) {}

protected:
    // Passes on the raw descriptor, so the QTcpSocket is created in the worker thread and belongs
    // to it.
    void incomingConnection(qintptr descriptor) override { m_onSocket(descriptor); }

private:
    std::function<void(qintptr)> m_onSocket;
};

} // namespace

// The constructor blocks on the semaphore until the listener thread has set m_port, so server()
// gives the real port as soon as construction returns.
Listener::Listener(const QByteArray& collation) : m_collation(collation) {
    QSemaphore started;
    m_thread.reset(QThread::create([this, &started] {
        // Owned by the listener thread, which waits for every worker before it ends.
        std::vector<std::unique_ptr<QThread>> workers;
        Acceptor server([this, &workers](qintptr descriptor) {
            workers.emplace_back(QThread::create([this, descriptor] {
                QTcpSocket socket;
                socket.setSocketDescriptor(descriptor);
                Connection c(&socket, m_stop);
                talk(c);
                socket.close();
            }));
            workers.back()->start();
        });
        // Port 0 lets the system choose a free port.
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        started.release();
        // Each 100 ms wait gives incomingConnection a chance to run in this thread and lets the
        // stop flag be checked.
        while (!m_stop)
            server.waitForNewConnection(100);
        for (auto& w : workers)
            w->wait();
    }));
    m_thread->start();
    started.acquire();
}

Listener::~Listener() {
    m_stop = true;
    m_thread->wait();
}

QString Listener::server() const {
    // Host and port joined by a comma, the form SQL Server clients take for an explicit port.
    return QStringLiteral("127.0.0.1,%1").arg(m_port.load());
}

// While the password is empty, talk() accepts any password.
void Listener::setPassword(const QString& password) {
    QMutexLocker lock(&m_mutex);
    m_password = password;
}

void Listener::setResponder(std::function<Reply(const Request&)> responder) {
    QMutexLocker lock(&m_mutex);
    m_responder = std::move(responder);
}

QList<Login> Listener::logins() const {
    QMutexLocker lock(&m_mutex);
    return m_logins;
}

QList<Request> Listener::requests() const {
    QMutexLocker lock(&m_mutex);
    return m_requests;
}

QList<Request> Listener::calls(const QString& containing) const {
    QList<Request> out;
    // Iterates over the copy from requests(), so the lock is not held during the loop.
    for (const Request& r : requests())
        if (r.kind == Request::Kind::Rpc && r.sql.contains(containing))
            out.append(r);
    return out;
}

void Listener::forgetRequests() {
    QMutexLocker lock(&m_mutex);
    m_requests.clear();
}

// Records every request, unreadable ones included, before answering. The responder is copied under
// the lock and called outside it, so it may call back into the Listener without deadlocking. An
// unreadable request gets error 50000 at severity 16, and with no responder the reply is
// Reply::done().
Reply Listener::answer(const Request& r) {
    std::function<Reply(const Request&)> responder;
    {
        QMutexLocker lock(&m_mutex);
        m_requests.append(r);
        responder = m_responder;
    }
    if (r.kind == Request::Kind::Unreadable)
        return Reply::failure({{50000, 16, QStringLiteral("listener could not read: ") + r.sql}});
    return responder ? responder(r) : Reply::done();
}

// Runs one connection until a read fails, a login is refused or an unknown packet type arrives;
// the transaction counter is kept per connection.
void Listener::talk(Connection& c) {
    quint8 type = 0;
    QByteArray payload;
    quint64 transaction = 0;
    while (c.read(type, payload)) {
        switch (type) {
        case kPreLogin:
            c.write(kTabular, preLoginAnswer());
            break;
        case kLogin7: {
            const Login login = readLogin(payload);
            QString expected;
            {
                QMutexLocker lock(&m_mutex);
                m_logins.append(login);
                expected = m_password;
            }
            Out o;
            // Error 18456 at severity 14 goes out as an ERROR token, and returning ends the
            // connection.
            if (!expected.isEmpty() && login.password != expected) {
                message(o, {18456, 14, QStringLiteral("Login failed for user '%1'.").arg(login.user)});
                done(o, kDone, kDoneError);
                c.write(kTabular, o.b);
                return;
            }
            // Falls back to "master" when the login names no database.
            envChange(o, 1, login.database.isEmpty() ? QStringLiteral("master") : login.database);
            envChangeBytes(o, 7, m_collation, {});
            // Tells the client the packet size that write() uses.
            envChange(o, 4, QString::number(kPacketSize));
            o.sized(kLoginAck, [](Out& a) {
                a.u8(1);
                a.b.append(QByteArray::fromHex("74000004"));
                a.bVarchar(QStringLiteral("Microsoft SQL Server"));
                a.b.append(QByteArray::fromHex("0f0007d0"));
            });
            done(o, kDone, 0);
            c.write(kTabular, o.b);
            break;
        }
        case kSqlBatch: {
            In in{payload};
            skipAllHeaders(in);
            Request r;
            // The batch text is everything after the headers read as UTF-16; an odd trailing byte
            // is dropped.
            r.sql = in.utf16((payload.size() - in.pos) / 2);
            c.write(kTabular, replyTokens(answer(r), false, m_collation));
            break;
        }
        case kRpc: {
            const Request r = readRpc(payload);
            c.write(kTabular, replyTokens(answer(r), true, m_collation, r.procedure == QStringLiteral("sp_prepexec")));
            break;
        }
        case kTransactionManager: {
            In in{payload};
            skipAllHeaders(in);
            Request r;
            r.kind = Request::Kind::Transaction;
            // The first u16 is the request kind; only 5, 7 and 8 get names, and any other is
            // recorded as its number.
            const quint16 kind = in.u16();
            r.procedure = kind == 5   ? QStringLiteral("begin")
                          : kind == 7 ? QStringLiteral("commit")
                          : kind == 8 ? QStringLiteral("rollback")
                                      : QString::number(kind);
            // The request is recorded, but the reply the responder gives is not sent.
            answer(r);
            Out o;
            QByteArray descriptor(8, '\0');
            // Each begin raises the counter and sends it as the new 8-byte descriptor; commit and
            // rollback send the current value as the old descriptor with an empty new one. The
            // counter is never reset, so the second begin on a connection sends 2.
            if (kind == 5) {
                ++transaction;
                qToLittleEndian<quint64>(transaction, descriptor.data());
                envChangeBytes(o, 8, descriptor, {});
            } else if (kind == 7 || kind == 8) {
                qToLittleEndian<quint64>(transaction, descriptor.data());
                envChangeBytes(o, kind == 7 ? 10 : 9, {}, descriptor);
            }
            done(o, kDone, 0);
            c.write(kTabular, o.b);
            break;
        }
        case kAttention: {
            Out o;
            // An attention is answered with a DONE carrying the attention bit; nothing is left to
            // cancel, since each request has already been answered.
            done(o, kDone, kDoneAttention);
            c.write(kTabular, o.b);
            break;
        }
        default:
            // Any other packet type ends the conversation, and the worker then closes the socket.
            return;
        }
    }
}

} // namespace tds
