/*
 * Writes a zip archive front to back into a ZipOutput, either copying entries already compressed
 * or deflating content streamed through a PartSink. For a streamed entry, beginEntry writes the
 * local header with zero checksum and sizes and the shared Deflater compresses each write.
 * endEntry then patches those three fields in place through writeAt. Each entry's fields stay in
 * m_entries so that finish can write the central directory and end record after the last entry.
 * Only 32-bit fields are written, so sizes, offsets and counts beyond them are refused with an
 * error.
 */
#include "zip_writer.h"

#include "error.h"
#include "file_io.h"

#include <QDateTime>
#include <QtEndian>
#include <zlib.h>

namespace spreadsheet {

namespace {
// Sheet markup repeats itself so much that the fastest level packs it nearly as small as the default level
// does, in a fraction of the time.
constexpr int kDeflateLevel = 1;
// Size of the buffer deflate writes into before each piece goes to the output.
constexpr qsizetype kOutputChunk = 256 * 1024;
constexpr quint64 kMaxField = 0xffffffffu; // beyond this a zip needs the 64-bit extensions, which we do not write

// A note whose payload exceeds 32768 bytes is dropped rather than written.
constexpr qsizetype kMaxNotePayload = 0x8000; // an extra field holds at most 64 KiB
constexpr quint16 kMethodStored = 0;
constexpr quint16 kMethodDeflated = 8;

Error tooLarge() {
    return Error(QStringLiteral("工作簿过大，无法保存"));
}

// The cast cuts the value to the field's width, so any range check must come before the call.
void put16(char* p, quint32 v) {
    qToLittleEndian(quint16(v), p);
}

void put32(char* p, quint64 v) {
    qToLittleEndian(quint32(v), p);
}

// Bit 11 is set only when some byte is non-ASCII; an all-ASCII name carries no flags.
quint16 flagsFor(const QByteArray& name) {
    for (char c : name)
        if (uchar(c) >= 0x80)
            return 1u << 11; // the name is UTF-8
    return 0;
}

// Stored needs 10 and deflate 20; any other method carried over by addRaw is given 63.
quint16 versionNeeded(quint16 method) {
    return method == kMethodStored ? 10 : method == kMethodDeflated ? 20 : 63;
}
} // namespace

// Layout: a version byte of 1, then crc, size, restartCompressed and restartOffset as 32-bit
// little-endian at offsets 1, 5, 9 and 13, then the payload from byte 17.
QByteArray encodeNote(const PartNote& note) {
    QByteArray out(17, Qt::Uninitialized);
    out[0] = 1; // version
    put32(out.data() + 1, note.crc);
    put32(out.data() + 5, note.size);
    put32(out.data() + 9, note.restartCompressed);
    put32(out.data() + 13, note.restartOffset);
    return out + note.payload;
}

// Gives nothing for a field shorter than the 17-byte header or with another version byte;
// everything past byte 17 is the payload, which may be empty.
std::optional<PartNote> decodeNote(QByteArrayView field) {
    if (field.size() < 17 || field[0] != 1)
        return std::nullopt;
    auto get32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(field.data() + at); };
    PartNote note;
    note.crc = get32(1);
    note.size = get32(5);
    note.restartCompressed = get32(9);
    note.restartOffset = get32(13);
    note.payload = field.sliced(17).toByteArray();
    return note;
}

// Uses local time. DOS time stores seconds halved, so 13:45:31 becomes 13<<11 | 45<<5 | 15. Years
// before 1980 become 1980-01-01 00:00; years after 2107 are held at 2107, the last year the
// seven-bit year field reaches.
void toDosTime(qint64 secsSinceEpoch, quint16& dosTime, quint16& dosDate) {
    const QDateTime t = QDateTime::fromSecsSinceEpoch(secsSinceEpoch);
    const QDate d = t.date();
    const QTime c = t.time();
    if (d.year() < 1980) {
        dosTime = 0;
        dosDate = (1 << 5) | 1; // 1980-01-01, the earliest a zip can say
        return;
    }
    dosTime = quint16((c.hour() << 11) | (c.minute() << 5) | (c.second() / 2));
    dosDate = quint16(((std::min(d.year(), 2107) - 1980) << 9) | (d.month() << 5) | d.day());
}

void FileZipOutput::write(const char* data, qsizetype size) {
    m_file.write(data, size);
}

void FileZipOutput::writeAt(qint64 offset, const char* data, qsizetype size) {
    m_file.writeAt(offset, data, size);
}

qint64 FileZipOutput::size() const {
    return m_file.size();
}

// Overwrites bytes already appended; offset and size must lie within bytes.
void BytesZipOutput::writeAt(qint64 offset, const char* data, qsizetype size) {
    std::memcpy(bytes.data() + offset, data, size_t(size));
}

// Compresses one entry's content into the output as it arrives.
class ZipWriter::Deflater final : public PartSink {
public:
    // Negative window bits give raw deflate without zlib's own header or checksum, as zip entries
    // hold it; the checksum is kept separately with crc32.
    explicit Deflater(ZipOutput& out) : m_out(out), m_buffer(kOutputChunk, Qt::Uninitialized) {
        if (deflateInit2(&m_stream, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw Error(QStringLiteral("内存不足"));
    }
    ~Deflater() { deflateEnd(&m_stream); }

    // One Deflater serves every streamed entry in turn; begin resets the stream and every
    // per-entry count so nothing carries over from the previous entry.
    void begin() {
        deflateReset(&m_stream);
        m_crc = crc32(0, nullptr, 0);
        m_size = 0;
        m_compressed = 0;
        m_restart.reset();
        m_note = QByteArray();
    }
    void write(QByteArrayView bytes) override {
        const auto* p = reinterpret_cast<const Bytef*>(bytes.data());
        qsizetype left = bytes.size();
        // The uncompressed size is checked before compressing, so a piece that would push the
        // entry past 0xffffffff bytes is refused without being written.
        m_size += quint64(left);
        if (m_size > kMaxField)
            throw tooLarge();
        while (left > 0) {
            // zlib counts in 32 bits; big pieces go in slices.
            const uInt n = uInt(std::min<qsizetype>(left, 1 << 30));
            m_crc = crc32(m_crc, p, n);
            m_stream.next_in = const_cast<Bytef*>(p);
            m_stream.avail_in = n;
            run(Z_NO_FLUSH);
            p += n;
            left -= n;
        }
    }
    // Records the pair of compressed and uncompressed bytes so far, taken after the flush, where a
    // reader can start inflating anew; a later call replaces the earlier point.
    void restartHere() override {
        // A full flush ends on a byte boundary with nothing remembered of what came before.
        m_stream.next_in = nullptr;
        m_stream.avail_in = 0;
        run(Z_FULL_FLUSH);
        m_restart = {m_compressed, m_size};
    }
    void leaveNote(const QByteArray& payload) override { m_note = payload; }
    void end() {
        m_stream.next_in = nullptr;
        m_stream.avail_in = 0;
        run(Z_FINISH);
    }
    // The note left with the entry, ready for its directory entry; empty when none was left.
    QByteArray note() const {
        // No note is produced unless leaveNote was called, the payload fits kMaxNotePayload,
        // restartHere marked a point and the size fits 32 bits. isNull separates a payload never
        // left from an empty one that was.
        if (m_note.isNull() || m_note.size() > kMaxNotePayload || !m_restart || m_size > kMaxField)
            return {};
        return encodeNote(
            {quint32(m_crc), quint32(m_size), quint32(m_restart->first), quint32(m_restart->second), m_note});
    }
    quint32 crc() const { return quint32(m_crc); }
    quint64 size() const { return m_size; }
    quint64 compressed() const { return m_compressed; }

private:
    // Drains deflate through m_buffer. With Z_FINISH it loops until the stream reports its end.
    // Otherwise it loops until all input is taken and the last call left room in the buffer, since
    // a full buffer means more output may be pending.
    void run(int flush) {
        for (;;) {
            m_stream.next_out = reinterpret_cast<Bytef*>(m_buffer.data());
            m_stream.avail_out = uInt(m_buffer.size());
            const int rc = deflate(&m_stream, flush);
            if (rc == Z_STREAM_ERROR)
                throw Error(QStringLiteral("压缩失败"));
            const qsizetype produced = m_buffer.size() - qsizetype(m_stream.avail_out);
            if (produced > 0) {
                m_out.write(m_buffer.constData(), produced);
                m_compressed += quint64(produced);
            }
            if (flush == Z_FINISH ? rc == Z_STREAM_END : m_stream.avail_in == 0 && m_stream.avail_out != 0)
                return;
        }
    }
    ZipOutput& m_out;
    QByteArray m_buffer;
    z_stream m_stream{};
    uLong m_crc = 0;
    quint64 m_size = 0;
    quint64 m_compressed = 0;
    std::optional<std::pair<quint64, quint64>> m_restart;
    QByteArray m_note;
};

// The time is taken once, so every entry compressed by this writer carries the same stamp; raw
// entries keep their own.
ZipWriter::ZipWriter(ZipOutput& out) : m_out(out) {
    toDosTime(QDateTime::currentSecsSinceEpoch(), m_dosTime, m_dosDate);
}

ZipWriter::~ZipWriter() = default;

// The fields a local header and a directory entry share, in the same order in both: version needed, flags,
// method, time, date, checksum, sizes, name length.
void ZipWriter::putSharedFields(char* p, const Entry& e) {
    // Writes 24 bytes with the checksum 10 bytes in, so 14 bytes into a local header, which
    // endEntry relies on when it patches.
    put16(p, versionNeeded(e.method));
    put16(p + 2, flagsFor(e.name));
    put16(p + 4, e.method);
    put16(p + 6, e.dosTime);
    put16(p + 8, e.dosDate);
    put32(p + 10, e.crc);
    put32(p + 14, e.compressedSize);
    put32(p + 18, e.size);
    put16(p + 22, quint32(e.name.size()));
}

void ZipWriter::writeLocalHeader(const Entry& e) {
    char h[30];
    put32(h, 0x04034b50);
    putSharedFields(h + 4, e);
    // The extra-field length is always zero, so a note is never written into a local header.
    put16(h + 28, 0);
    m_out.write(h, sizeof h);
    m_out.write(e.name.constData(), e.name.size());
}

void ZipWriter::addRaw(const QByteArray& name, const RawZipEntry& raw) {
    // The offset is checked before the header is written because the directory stores it in 32
    // bits. The entry's bytes, method, time, checksum and note are taken as given.
    if (raw.size > kMaxField || quint64(raw.compressed.size()) > kMaxField || quint64(m_out.size()) > kMaxField)
        throw tooLarge();
    const Entry e{name,     raw.method,   raw.dosTime, raw.dosDate, raw.crc, quint64(raw.compressed.size()),
                  raw.size, m_out.size(), raw.note};
    writeLocalHeader(e);
    m_out.write(raw.compressed.constData(), raw.compressed.size());
    m_entries.push_back(e);
}

// Only one entry can be open at a time: the sink is the shared Deflater, and endEntry patches
// whatever entry is last in m_entries. So endEntry must follow before the next beginEntry or
// addRaw.
PartSink& ZipWriter::beginEntry(const QByteArray& name) {
    if (quint64(m_out.size()) > kMaxField)
        throw tooLarge();
    // The sizes and checksum are filled in once the content has been compressed.
    m_entries.push_back({name, kMethodDeflated, m_dosTime, m_dosDate, 0, 0, 0, m_out.size(), {}});
    writeLocalHeader(m_entries.back());
    if (!m_deflater)
        m_deflater = std::make_unique<Deflater>(m_out);
    m_deflater->begin();
    return *m_deflater;
}

// Patches the checksum, compressed size and size at offset + 14, the layout putSharedFields uses.
// The compressed size can be checked only now, after Z_FINISH has flushed everything.
void ZipWriter::endEntry() {
    m_deflater->end();
    Entry& e = m_entries.back();
    if (m_deflater->compressed() > kMaxField)
        throw tooLarge();
    e.crc = m_deflater->crc();
    e.size = m_deflater->size();
    e.compressedSize = m_deflater->compressed();
    e.note = m_deflater->note();
    char fields[12];
    put32(fields, e.crc);
    put32(fields + 4, e.compressedSize);
    put32(fields + 8, e.size);
    m_out.writeAt(e.offset + 14, fields, sizeof fields);
}

void ZipWriter::add(const QByteArray& name, QByteArrayView content) {
    // Content already in memory still goes through the Deflater, which takes it in slices.
    beginEntry(name).write(content);
    endEntry();
}

// Each directory entry repeats the shared fields and adds the local header's offset, and its extra
// field holds only the note, tagged kNoteFieldId. The directory is built in memory and written in
// one call, followed by the 22-byte end record. More than 65535 entries, or a directory ending
// beyond 0xffffffff, is refused.
void ZipWriter::finish() {
    const qint64 start = m_out.size();
    if (m_entries.size() > 0xffff)
        throw tooLarge();
    QByteArray directory;
    for (const Entry& e : m_entries) {
        char h[46];
        put32(h, 0x02014b50);
        put16(h + 4, 20); // made by: version 2.0, attributes as MS-DOS has them
        putSharedFields(h + 6, e);
        // Our note, when the part has one, goes in the directory only: it is read from there.
        const qsizetype extra = e.note.isEmpty() ? 0 : 4 + e.note.size();
        put16(h + 30, quint32(extra));
        // Comment length, disk number and internal and external attributes are all zero.
        put16(h + 32, 0);
        put16(h + 34, 0);
        put16(h + 36, 0);
        put32(h + 38, 0);
        put32(h + 42, quint64(e.offset));
        directory.append(h, sizeof h);
        directory.append(e.name);
        if (extra) {
            char field[4];
            put16(field, kNoteFieldId);
            put16(field + 2, quint32(e.note.size()));
            directory.append(field, sizeof field);
            directory.append(e.note);
        }
    }
    if (quint64(start) + quint64(directory.size()) > kMaxField)
        throw tooLarge();
    char end[22];
    put32(end, 0x06054b50);
    // A single-disk archive: both disk numbers are zero, and the count on this disk equals the
    // total.
    put16(end + 4, 0);
    put16(end + 6, 0);
    put16(end + 8, quint32(m_entries.size()));
    put16(end + 10, quint32(m_entries.size()));
    put32(end + 12, quint64(directory.size()));
    put32(end + 16, quint64(start));
    put16(end + 20, 0);
    directory.append(end, sizeof end);
    m_out.write(directory.constData(), directory.size());
}

} // namespace spreadsheet
