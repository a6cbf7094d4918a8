// The note a sheet we wrote leaves with its part: a small record of little-endian numbers and row attributes.
#include "workbook_p.h"

#include <QtEndian>
#include <zlib.h>

namespace spreadsheet {

namespace {
constexpr char kVersion = 1;
constexpr qsizetype kMaxBytes = 0x7000; // it must fit one extra field of a zip directory entry

void put32(QByteArray& out, quint32 v) {
    char bytes[4];
    qToLittleEndian(v, bytes);
    out.append(bytes, 4);
}

// Reads what put32 wrote, refusing to read past the end.
class NoteReader {
public:
    explicit NoteReader(QByteArrayView bytes) : m_bytes(bytes) {}
    bool get32(quint32& v) {
        if (m_bytes.size() - m_pos < 4)
            return false;
        v = qFromLittleEndian<quint32>(m_bytes.data() + m_pos);
        m_pos += 4;
        return true;
    }
    bool getBytes(quint32 length, QByteArray& out) {
        if (m_bytes.size() - m_pos < qsizetype(length))
            return false;
        out = m_bytes.sliced(m_pos, length).toByteArray();
        m_pos += length;
        return true;
    }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    QByteArrayView m_bytes;
    qsizetype m_pos = 1; // after the version
};
} // namespace

quint32 checksum(QByteArrayView bytes) {
    return quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

QByteArray SheetNote::encode() const {
    QByteArray out(1, kVersion);
    for (quint32 v : {headLength, headCrc, tailCrc, quint32(cells.top), quint32(cells.left), quint32(cells.bottom),
                      quint32(cells.right), quint32(rowAttributes.size())})
        put32(out, v);
    for (const auto& [r, attributes] : rowAttributes) {
        put32(out, quint32(r));
        put32(out, quint32(attributes.size()));
        out += attributes;
        if (out.size() > kMaxBytes)
            return {}; // too many rows of their own: the sheet is read whole next time
    }
    return out;
}

std::optional<SheetNote> SheetNote::decode(QByteArrayView bytes) {
    if (bytes.isEmpty() || bytes[0] != kVersion)
        return std::nullopt;
    NoteReader in(bytes);
    SheetNote note;
    quint32 top = 0, left = 0, bottom = 0, right = 0, count = 0;
    if (!in.get32(note.headLength) || !in.get32(note.headCrc) || !in.get32(note.tailCrc) || !in.get32(top) ||
        !in.get32(left) || !in.get32(bottom) || !in.get32(right) || !in.get32(count))
        return std::nullopt;
    note.cells = {int(top), int(left), int(bottom), int(right)};
    if (top != 0 && !note.cells.isValid())
        return std::nullopt;
    int lastRow = 0;
    for (quint32 i = 0; i < count; ++i) {
        quint32 r = 0, length = 0;
        QByteArray attributes;
        if (!in.get32(r) || !in.get32(length) || !in.getBytes(length, attributes) || int(r) <= lastRow ||
            r > quint32(kMaxRows))
            return std::nullopt;
        lastRow = int(r);
        note.rowAttributes.emplace_back(lastRow, std::move(attributes));
    }
    if (!in.atEnd())
        return std::nullopt;
    return note;
}

} // namespace spreadsheet
