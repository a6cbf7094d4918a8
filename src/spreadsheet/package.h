#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

struct zip;
struct zip_source;

namespace spreadsheet {

class PartSink;
class ZipOutput;

// Limits that keep a damaged or hostile file from using unbounded memory.
constexpr qint64 kMaxReadBytes = 256 * 1024 * 1024; // all parts we decompress, together
constexpr int kMaxParts = 10000;

// The zip container of a workbook. Parts we do not change are carried over untouched (their compressed bytes
// are copied), so other sheets, pictures and the like stay exactly as they were. Saving writes the parts in the
// order they had, new ones after them in the order they were first written.
class Package {
public:
    // Opens a file; the package then saves back to it, through a temporary file and a rename.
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
    void index();
    void pend(const QString& name, Pending part);
    void writeArchive(ZipOutput& out);
    QByteArray m_bytes; // the archive as read; the zip library reads it in place
    zip* m_zip = nullptr;
    zip_source* m_source = nullptr;
    QString m_path;
    QStringList m_names;
    QHash<QString, int> m_byLowerName;
    QHash<QString, Pending> m_pending; // actual name -> new content
    QStringList m_added;               // names of new parts, in the order they were first written
    QStringList m_removed;
    qint64 m_readBytes = 0;
};

// Resolves a relationship target against the part that holds the relationship (OPC rules) and refuses
// anything that leaves the package: absolute URIs, "..": above the root, backslashes, empty segments.
QString resolvePartName(const QString& sourcePart, const QString& target);
// "xl/_rels/workbook.xml.rels" for "xl/workbook.xml".
QString relsPartFor(const QString& part);

} // namespace spreadsheet
