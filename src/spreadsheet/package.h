#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct zip;
struct zip_file;
struct zip_source;

namespace spreadsheet {

class PartSink;
class ZipOutput;
struct PartNote;

// Limits that keep a damaged or hostile file from using unbounded memory.
constexpr qint64 kMaxReadBytes = 256 * 1024 * 1024; // all parts we decompress, together
constexpr int kMaxParts = 10000;

// A part's content read piece by piece, so that a large part is never held whole. Damage (a part that unpacks to
// more or less than it declares, or fails its checksum) is an Error.
class PartReader {
public:
    // Reads bytes held in memory.
    explicit PartReader(const QByteArray& data);
    PartReader(PartReader&& other) noexcept;
    PartReader& operator=(PartReader&&) = delete;
    ~PartReader();
    // Up to `max` bytes; 0 once the part has been read whole.
    qsizetype read(char* buffer, qsizetype max);
    QByteArray readAll();

private:
    friend class Package;
    PartReader(zip_file* file, const QString& name, qint64 declared, qint64* counted);
    zip_file* m_file;
    QByteArray m_memory;
    QString m_name;
    qint64 m_declared;
    qint64 m_got = 0;
    qint64* m_counted; // the package's count of bytes unpacked, or nullptr when this read is not counted
    bool m_done = false;
};

// The zip container of a workbook. Parts we do not change are carried over untouched (their compressed bytes
// are copied), so other sheets, pictures and the like stay exactly as they were. Saving writes the parts in the
// order they had, new ones after them in the order they were first written.
class Package {
public:
    // Opens a file, which is read as parts are needed rather than whole; the package then saves back to it,
    // through a temporary file and a rename.
    static Package openFile(const QString& path);
    // Opens a workbook held in memory; saveToBytes() gives the result.
    static Package openBytes(const QByteArray& data);
    // An empty package in memory, to be filled and taken out with saveToBytes().
    static Package createBytes();
    ~Package();
    Package(Package&& other) noexcept;
    Package& operator=(Package&&) = delete;
    Package(const Package&) = delete;

    // Part names are zip entry names, without a leading '/'; lookups ignore letter case as the format asks.
    bool has(const QString& name) const;
    QString actualName(const QString& name) const;
    QStringList names() const { return m_names; }
    QByteArray read(const QString& name);
    // True when new content written with write() waits for the part.
    bool hasWritten(const QString& name) const;
    // Reads a part as the file holds it, whatever was written to it since. A part is counted against the
    // unpacking budget once, however often it is read.
    PartReader openPart(const QString& name);
    // The note our own writer left with a part as the file holds it, when the part is still the one it was left
    // for; and, with it, the part's first `length` bytes and all that follows its restart point.
    std::optional<PartNote> noteOf(const QString& name);
    QByteArray readHead(const QString& name, qint64 length);
    QByteArray readTail(const QString& name, const PartNote& note);

    // Changes made here reach the file only in save().
    void write(const QString& name, const QByteArray& data);
    // A part produced while the package is saved, straight into the archive: `produce` hands its bytes to the
    // sink as it makes them, and may throw Error to abandon the save.
    void writeStreamed(const QString& name, std::function<void(PartSink&)> produce);
    void remove(const QString& name);

    void save();
    QByteArray saveToBytes();

private:
    struct Pending {
        QByteArray data;
        std::function<void(PartSink&)> produce; // set for a streamed part
    };
    Package() = default;
    void openArchive();
    void closeArchive();
    void index();
    void pend(const QString& name, Pending part);
    QByteArray noteField(quint64 index);
    void writeArchive(ZipOutput& out);
    QByteArray m_bytes; // an archive opened from memory; the zip library reads it in place
    qint64 m_archiveSize = 0;
    zip* m_zip = nullptr;
    zip_source* m_source = nullptr;
    QString m_path;
    QStringList m_names;
    QHash<QString, int> m_byLowerName;
    QHash<QString, Pending> m_pending; // actual name -> new content
    QStringList m_added;               // names of new parts, in the order they were first written
    QStringList m_removed;
    QStringList m_counted; // parts already counted against the unpacking budget
    qint64 m_readBytes = 0;
};

// Resolves a relationship target against the part that holds the relationship (OPC rules) and refuses
// anything that leaves the package: absolute URIs, "..": above the root, backslashes, empty segments.
QString resolvePartName(const QString& sourcePart, const QString& target);
// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
QString relsPartFor(const QString& part);

} // namespace spreadsheet
