#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>
#include <optional>
#include <vector>

namespace spreadsheet {

class SaveFile;

// What the producer of a part leaves with it for a later reader that need not read the part whole. The archive
// keeps it in the part's directory entry together with the part's checksum and size, so that it is believed only
// while the part is still the one it was written for; it also says where the compressed data can be started
// afresh, so that what follows that point can be read without what comes before it.
struct PartNote {
    quint32 crc = 0;
    quint32 size = 0;
    quint32 restartCompressed = 0; // where the restart point lies in the compressed data
    quint32 restartOffset = 0;     // and in the part
    QByteArray payload;
};
constexpr quint16 kNoteFieldId = 0x4c56; // "VL", an extra field other zip readers skip
QByteArray encodeNote(const PartNote& note);
std::optional<PartNote> decodeNote(QByteArrayView field);

// Receives a part's bytes as they are produced, so that a large part is never held whole.
class PartSink {
public:
    virtual void write(QByteArrayView bytes) = 0;
    // What follows can be read without what came before.
    virtual void restartHere() {}
    // Leaves a note with the part (see PartNote); a sink that keeps none ignores it.
    virtual void leaveNote(const QByteArray& payload) { Q_UNUSED(payload) }

protected:
    ~PartSink() = default;
};

// Where an archive goes: a file being saved, or memory.
class ZipOutput {
public:
    virtual ~ZipOutput() = default;
    virtual void write(const char* data, qsizetype size) = 0;
    virtual void writeAt(qint64 offset, const char* data, qsizetype size) = 0;
    virtual qint64 size() const = 0;
};

class FileZipOutput final : public ZipOutput {
public:
    explicit FileZipOutput(SaveFile& file) : m_file(file) {}
    void write(const char* data, qsizetype size) override;
    void writeAt(qint64 offset, const char* data, qsizetype size) override;
    qint64 size() const override;

private:
    SaveFile& m_file;
};

class BytesZipOutput final : public ZipOutput {
public:
    void write(const char* data, qsizetype size) override { bytes.append(data, size); }
    void writeAt(qint64 offset, const char* data, qsizetype size) override;
    qint64 size() const override { return bytes.size(); }
    QByteArray bytes;
};

// An entry of an archive we read, carried over without being unpacked.
struct RawZipEntry {
    quint16 method = 0;
    quint16 dosTime = 0, dosDate = 0;
    quint32 crc = 0;
    quint64 size = 0;
    QByteArray compressed;
    QByteArray note; // our note on the part, carried over with it: the part is unchanged, so the note still holds
};

// Writes a zip archive front to back. Entries are either copied as they were (their compressed bytes) or
// compressed here from what is handed to the entry's sink, piece by piece.
class ZipWriter {
public:
    explicit ZipWriter(ZipOutput& out);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void addRaw(const QByteArray& name, const RawZipEntry& entry);
    // The sink takes the entry's content until endEntry().
    PartSink& beginEntry(const QByteArray& name);
    void endEntry();
    void add(const QByteArray& name, QByteArrayView content);
    // Writes the central directory; the archive is complete afterwards.
    void finish();

private:
    struct Entry {
        QByteArray name;
        quint16 method, dosTime, dosDate;
        quint32 crc;
        quint64 compressedSize, size;
        qint64 offset;
        QByteArray note;
    };
    class Deflater;
    static void putSharedFields(char* p, const Entry& e);
    void writeLocalHeader(const Entry& e);
    ZipOutput& m_out;
    std::vector<Entry> m_entries;
    std::unique_ptr<Deflater> m_deflater;
    quint16 m_dosTime = 0, m_dosDate = 0;
};

// The DOS date and time a zip entry carries, for a moment given in seconds since 1970 (local time).
void toDosTime(qint64 secsSinceEpoch, quint16& dosTime, quint16& dosDate);

} // namespace spreadsheet
