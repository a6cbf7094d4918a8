/*
 * Opens a zip package from a file or from memory with libzip, lets callers read its parts, stages
 * replacements, additions and removals, and writes a whole new archive. Names are found
 * case-insensitively through a lower-case index to each entry's position. Staged parts wait in
 * m_pending under their stored spelling, m_added keeps new names in order, and m_removed hides
 * entries. Bytes unpacked from all parts count against kMaxReadBytes. save writes through SaveFile
 * and lets the old archive go before the commit.
 */
#include "package.h"

#include "error.h"
#include "file_io.h"
#include "zip_writer.h"

#include <QFile>
#include <QUrl>
#include <cstring>
#include <utility>
#include <zip.h>
#include <zlib.h>

namespace spreadsheet {

namespace {
QString zipErrorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString archiveError(zip_t* za) {
    return QString::fromLocal8Bit(zip_strerror(za));
}

Error damaged(const QString& detail) {
    return Error(QStringLiteral("文件已损坏或不是Excel工作簿（%1）").arg(detail));
}
} // namespace

Package::~Package() {
    closeArchive();
}

// The libzip handles are taken with std::exchange, so the moved-from package's destructor finds
// null pointers and frees nothing a second time.
Package::Package(Package&& other) noexcept
    : m_bytes(std::move(other.m_bytes)), m_archiveSize(other.m_archiveSize), m_zip(std::exchange(other.m_zip, nullptr)),
      m_source(std::exchange(other.m_source, nullptr)), m_path(std::move(other.m_path)),
      m_names(std::move(other.m_names)), m_byLowerName(std::move(other.m_byLowerName)),
      m_pending(std::move(other.m_pending)), m_added(std::move(other.m_added)), m_removed(std::move(other.m_removed)),
      m_counted(std::move(other.m_counted)), m_readBytes(other.m_readBytes) {}

Package Package::openFile(const QString& path) {
    // The file is not read whole: a sheet is read from it piece by piece, and the parts we keep are copied from
    // it into the new file while that is written.
    const qint64 size = checkReadableFile(path, kMaxReadBytes);
    // A zero-length file is reported as damaged rather than handed to libzip.
    if (size == 0)
        throw damaged(QStringLiteral("文件为空"));
    Package p;
    zip_error_t error;
    zip_error_init(&error);
#ifdef Q_OS_WIN
    p.m_source = zip_source_win32w_create(reinterpret_cast<const wchar_t*>(path.utf16()), 0, -1, &error);
#else
    p.m_source = zip_source_file_create(QFile::encodeName(path).constData(), 0, -1, &error);
#endif
    if (!p.m_source) {
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw Error(QStringLiteral("无法打开文件“%1”：%2").arg(path, text));
    }
    p.m_path = path;
    // The file's own size starts the read counter, so the parts unpacked from it may add only what
    // is left below kMaxReadBytes.
    p.m_archiveSize = p.m_readBytes = size;
    p.openArchive();
    return p;
}

Package Package::openBytes(const QByteArray& data) {
    Package p;
    zip_error_t error;
    zip_error_init(&error);
    if (data.isEmpty())
        throw damaged(QStringLiteral("文件为空"));
    if (data.size() > kMaxReadBytes)
        throw damaged(QStringLiteral("文件过大"));
    // The buffer source copies nothing: it reads the package's own copy, which outlives it.
    p.m_bytes = data;
    p.m_archiveSize = data.size();
    p.m_source = zip_source_buffer_create(p.m_bytes.constData(), zip_uint64_t(p.m_bytes.size()), 0, &error);
    if (!p.m_source)
        throw Error(zipErrorText(&error));
    p.openArchive();
    return p;
}

void Package::openArchive() {
    zip_error_t error;
    zip_error_init(&error);
    // The extra reference is needed because zip_open_from_source takes one on success. That leaves
    // one for the archive and one for the package, so closeArchive can discard the archive first
    // and then free the source.
    zip_source_keep(m_source);
    m_zip = zip_open_from_source(m_source, ZIP_CHECKCONS | ZIP_RDONLY, &error);
    if (!m_zip) {
        // A failed open leaves the archive's reference with us; ours is dropped by the destructor.
        zip_source_free(m_source);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw damaged(text);
    }
    index();
}

void Package::closeArchive() {
    if (m_zip)
        zip_discard(std::exchange(m_zip, nullptr));
    if (m_source)
        zip_source_free(std::exchange(m_source, nullptr));
}

Package Package::createBytes() {
    return Package();
}

// An entry count that is negative (a libzip failure) or above kMaxParts is refused. Two names that
// differ only in case are refused too, because the lower-case index could not tell them apart.
void Package::index() {
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    if (count < 0 || count > kMaxParts)
        throw damaged(QStringLiteral("部件过多"));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            throw damaged(archiveError(m_zip));
        const QString name = QString::fromUtf8(raw);
        const QString key = name.toLower();
        if (m_byLowerName.contains(key))
            throw damaged(QStringLiteral("部件名称重复：%1").arg(name));
        m_byLowerName.insert(key, int(i));
        m_names.append(name);
    }
}

// A staged part counts even when the archive never had it. An archive part counts unless it has
// been removed.
bool Package::has(const QString& name) const {
    const QString key = name.toLower();
    if (m_pending.contains(actualName(name)))
        return true;
    return m_byLowerName.contains(key) && !m_removed.contains(m_names.at(m_byLowerName.value(key)));
}

// Maps any spelling to the stored one: first the archive entry, then a pending key compared
// case-insensitively, and otherwise the name as given, which is how a new part keeps the caller's
// spelling. "XL/Workbook.xml" returns "xl/workbook.xml" when the archive stores that name.
QString Package::actualName(const QString& name) const {
    const auto it = m_byLowerName.constFind(name.toLower());
    if (it != m_byLowerName.cend())
        return m_names.at(it.value());
    for (auto p = m_pending.cbegin(); p != m_pending.cend(); ++p)
        if (p.key().compare(name, Qt::CaseInsensitive) == 0)
            return p.key();
    return name;
}

PartReader::PartReader(zip_file* file, const QString& name, qint64 declared, qint64* counted)
    : m_file(file), m_name(name), m_declared(declared), m_counted(counted) {}

PartReader::PartReader(const QByteArray& data)
    : m_file(nullptr), m_memory(data), m_declared(data.size()), m_counted(nullptr) {}

PartReader::PartReader(PartReader&& other) noexcept
    : m_file(std::exchange(other.m_file, nullptr)), m_memory(std::move(other.m_memory)),
      m_name(std::move(other.m_name)), m_declared(other.m_declared), m_got(other.m_got), m_counted(other.m_counted),
      m_done(other.m_done) {}

PartReader::~PartReader() {
    if (m_file)
        zip_fclose(m_file);
}

// Returns 0 only once the part is finished. Each request is capped at the declared size, and for a
// file part every byte unpacked is added to the package's counter when a counter was given.
qsizetype PartReader::read(char* buffer, qsizetype max) {
    if (m_done)
        return 0;
    if (!m_file) {
        const qsizetype n = qsizetype(std::min<qint64>(max, m_declared - m_got));
        std::memcpy(buffer, m_memory.constData() + m_got, size_t(n));
        m_got += n;
        m_done = n == 0;
        return n;
    }
    const qint64 wanted = std::min<qint64>(max, m_declared - m_got);
    const zip_int64_t n = wanted > 0 ? zip_fread(m_file, buffer, zip_uint64_t(wanted)) : 0;
    if (n < 0)
        throw damaged(QString::fromLocal8Bit(zip_file_strerror(m_file)));
    m_got += n;
    if (m_counted)
        *m_counted += n;
    if (n > 0)
        return qsizetype(n);
    // More data than declared, or less, means the entry lies about itself.
    char probe = 0;
    const zip_int64_t extra = m_got == m_declared ? zip_fread(m_file, &probe, 1) : 0;
    const int closed = zip_fclose(std::exchange(m_file, nullptr));
    if (m_got != m_declared || extra != 0 || closed != 0)
        throw damaged(QStringLiteral("部件 %1 不完整").arg(m_name));
    m_done = true;
    return 0;
}

// The buffer is sized to what the part still declares, so the loop stops there. A part that ends
// short throws inside read instead of returning a partly filled buffer.
QByteArray PartReader::readAll() {
    QByteArray data(qsizetype(m_declared - m_got), Qt::Uninitialized);
    qsizetype got = 0;
    while (const qsizetype n = read(data.data() + got, data.size() - got))
        got += n;
    return data;
}

// Each part counts once against kMaxReadBytes. The first open checks the entry's declared size
// against what is left and records the name, and later opens of the same part read uncounted. With
// 1000 bytes left, a part declaring 1200 is refused before it is opened.
PartReader Package::openPart(const QString& name) {
    const QString actual = actualName(name);
    const auto it = m_byLowerName.constFind(actual.toLower());
    if (it == m_byLowerName.cend())
        throw damaged(QStringLiteral("缺少部件 %1").arg(name));
    const zip_uint64_t index = zip_uint64_t(it.value());
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw damaged(archiveError(m_zip));
    const bool counted = m_counted.contains(actual);
    if (!counted && st.size > zip_uint64_t(kMaxReadBytes - m_readBytes))
        throw damaged(QStringLiteral("部件 %1 过大").arg(name));
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file)
        throw damaged(archiveError(m_zip));
    if (!counted)
        m_counted.append(actual);
    return PartReader(file, actual, qint64(st.size), counted ? nullptr : &m_readBytes);
}

// The extra field with id kNoteFieldId, taken from the central directory, or empty when the entry
// has none.
QByteArray Package::noteField(quint64 index) {
    zip_uint16_t length = 0;
    const zip_uint8_t* field =
        zip_file_extra_field_get_by_id(m_zip, zip_uint64_t(index), kNoteFieldId, 0, &length, ZIP_FL_CENTRAL);
    return field ? QByteArray(reinterpret_cast<const char*>(field), length) : QByteArray();
}

// A note is used only for a deflated entry whose stat gives sizes, CRC and method, and only when
// the decoded note matches that CRC and size and its restart offsets lie within the entry. A
// package made by createBytes has no archive and gets nullopt.
std::optional<PartNote> Package::noteOf(const QString& name) {
    const auto it = m_byLowerName.constFind(actualName(name).toLower());
    if (it == m_byLowerName.cend() || !m_zip)
        return std::nullopt;
    const zip_uint64_t index = zip_uint64_t(it.value());
    zip_stat_t st;
    zip_stat_init(&st);
    const zip_uint64_t needed = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
    if (zip_stat_index(m_zip, index, 0, &st) != 0 || (st.valid & needed) != needed || st.comp_method != ZIP_CM_DEFLATE)
        return std::nullopt;
    std::optional<PartNote> note = decodeNote(noteField(index));
    if (!note || note->crc != st.crc || note->size != st.size || note->restartOffset > st.size ||
        note->restartCompressed > st.comp_size)
        return std::nullopt;
    return note;
}

// Goes through openPart, so the limit is checked against the whole declared size while only length
// bytes are added. A part shorter than length throws.
QByteArray Package::readHead(const QString& name, qint64 length) {
    PartReader reader = openPart(name);
    QByteArray head(qsizetype(length), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < head.size()) {
        const qsizetype n = reader.read(head.data() + got, head.size() - got);
        if (n == 0)
            throw damaged(QStringLiteral("部件 %1 不完整").arg(name));
        got += n;
    }
    return head;
}

QByteArray Package::readTail(const QString& name, const PartNote& note) {
    // The compressed data from the restart point on is unpacked here: it starts afresh, as a stream of its own.
    const auto it = m_byLowerName.constFind(actualName(name).toLower());
    if (it == m_byLowerName.cend())
        throw damaged(QStringLiteral("缺少部件 %1").arg(name));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, zip_uint64_t(it.value()), 0, &st) != 0 || !(st.valid & ZIP_STAT_COMP_SIZE) ||
        st.comp_size > zip_uint64_t(m_archiveSize))
        throw damaged(QStringLiteral("部件 %1 不完整").arg(name));
    // Only the bytes after the restart point are counted and unpacked. For note.size 5000 and
    // restartOffset 4000, the 1000 bytes left are checked against the limit.
    const qint64 size = qint64(note.size) - note.restartOffset;
    if (size > kMaxReadBytes - m_readBytes)
        throw damaged(QStringLiteral("部件 %1 过大").arg(name));
    m_readBytes += size;
    zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(it.value()), ZIP_FL_COMPRESSED);
    if (!file)
        throw damaged(archiveError(m_zip));
    // The compressed bytes from restartCompressed to the end of the entry. comp_size was checked
    // against the archive's size just above, so this buffer is never larger than the file.
    QByteArray compressed(qsizetype(st.comp_size - note.restartCompressed), Qt::Uninitialized);
    bool ok = true;
    if (zip_fseek(file, note.restartCompressed, SEEK_SET) != 0) {
        // A source the zip library cannot seek in is read up to the restart point instead.
        char skipped[16384];
        for (quint64 left = note.restartCompressed; ok && left > 0;) {
            const zip_int64_t n = zip_fread(file, skipped, std::min<quint64>(left, sizeof skipped));
            ok = n > 0;
            left -= ok ? quint64(n) : 0;
        }
    }
    for (qsizetype got = 0; ok && got < compressed.size();) {
        const zip_int64_t n = zip_fread(file, compressed.data() + got, zip_uint64_t(compressed.size() - got));
        ok = n > 0;
        got += ok ? qsizetype(n) : 0;
    }
    zip_fclose(file);
    QByteArray tail(qsizetype(size), Qt::Uninitialized);
    z_stream z{};
    // Negative window bits select raw deflate, since the data starts a stream with no zlib header.
    // Success needs the stream to end exactly when all note.size - restartOffset output bytes have
    // been filled.
    ok = ok && inflateInit2(&z, -MAX_WBITS) == Z_OK;
    if (ok) {
        z.next_in = reinterpret_cast<Bytef*>(compressed.data());
        z.avail_in = uInt(compressed.size());
        z.next_out = reinterpret_cast<Bytef*>(tail.data());
        z.avail_out = uInt(tail.size());
        ok = inflate(&z, Z_FINISH) == Z_STREAM_END && z.avail_out == 0;
        inflateEnd(&z);
    }
    if (!ok)
        throw damaged(QStringLiteral("部件 %1 不完整").arg(name));
    return tail;
}

// True only for a part staged with bytes, not for one that is produced while the archive is
// written.
bool Package::hasWritten(const QString& name) const {
    const auto pending = m_pending.constFind(actualName(name));
    return pending != m_pending.cend() && !pending->produce;
}

// Staged bytes win over the archive. A streamed part has no bytes until writeArchive runs its
// producer, so reading it throws.
QByteArray Package::read(const QString& name) {
    const QString actual = actualName(name);
    if (const auto pending = m_pending.constFind(actual); pending != m_pending.cend()) {
        if (pending->produce)
            throw Error(QStringLiteral("部件 %1 尚未写出").arg(name));
        return pending->data;
    }
    if (m_removed.contains(actual))
        throw damaged(QStringLiteral("缺少部件 %1").arg(name));
    return openPart(name).readAll();
}

// Staging cancels an earlier removal. A name new to both the archive and the pending set goes into
// m_added once, which fixes its place among the parts appended at the end. Staging the same name
// again replaces the earlier content.
void Package::pend(const QString& name, Pending part) {
    const QString actual = actualName(name);
    m_removed.removeAll(actual);
    if (!m_byLowerName.contains(actual.toLower()) && !m_pending.contains(actual))
        m_added.append(actual);
    m_pending.insert(actual, std::move(part));
}

void Package::write(const QString& name, const QByteArray& data) {
    pend(name, {data, {}});
}

void Package::writeStreamed(const QString& name, std::function<void(PartSink&)> produce) {
    pend(name, {{}, std::move(produce)});
}

// Drops any staged content. A part the archive has is marked removed once, while a part that was
// only added simply disappears.
void Package::remove(const QString& name) {
    const QString actual = actualName(name);
    m_pending.remove(actual);
    m_added.removeAll(actual);
    if (m_byLowerName.contains(actual.toLower()) && !m_removed.contains(actual))
        m_removed.append(actual);
}

// For each original position it writes the pending replacement, or nothing for a removed part, or
// a raw compressed copy. The added parts follow in the order they were first staged, and streamed
// parts write straight into the open entry.
void Package::writeArchive(ZipOutput& out) {
    ZipWriter writer(out);
    auto writePending = [&](const QString& name, const Pending& part) {
        const QByteArray entryName = name.toUtf8();
        if (!part.produce) {
            writer.add(entryName, part.data);
            return;
        }
        part.produce(writer.beginEntry(entryName));
        writer.endEntry();
    };
    for (qsizetype i = 0; i < m_names.size(); ++i) {
        const QString& name = m_names.at(i);
        if (const auto pending = m_pending.constFind(name); pending != m_pending.cend()) {
            writePending(name, *pending);
            continue;
        }
        if (m_removed.contains(name))
            continue;
        // Carried over as it was: its compressed bytes are copied, never unpacked.
        zip_stat_t st;
        zip_stat_init(&st);
        const zip_uint64_t index = zip_uint64_t(i);
        if (zip_stat_index(m_zip, index, 0, &st) != 0)
            throw damaged(archiveError(m_zip));
        const zip_uint64_t needed =
            ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
        // The stat must give every needed field, and a compressed size beyond the whole archive is
        // refused before a buffer of that size is made.
        if ((st.valid & needed) != needed || st.comp_size > zip_uint64_t(m_archiveSize))
            throw damaged(QStringLiteral("部件 %1 不完整").arg(name));
        if (st.encryption_method != ZIP_EM_NONE)
            throw damaged(QStringLiteral("部件 %1 已加密").arg(name));
        RawZipEntry raw;
        raw.method = quint16(st.comp_method);
        raw.crc = st.crc;
        raw.size = st.size;
        // The modification time when known, otherwise 0. The note field travels with the raw
        // bytes, whose CRC and size it was checked against.
        toDosTime((st.valid & ZIP_STAT_MTIME) ? qint64(st.mtime) : 0, raw.dosTime, raw.dosDate);
        raw.note = noteField(index);
        raw.compressed.resize(qsizetype(st.comp_size));
        zip_file_t* file = zip_fopen_index(m_zip, index, ZIP_FL_COMPRESSED);
        if (!file)
            throw damaged(archiveError(m_zip));
        // All compressed bytes must arrive in one read; a shorter result is treated as damage.
        const zip_int64_t got = st.comp_size ? zip_fread(file, raw.compressed.data(), st.comp_size) : 0;
        zip_fclose(file);
        if (got != zip_int64_t(st.comp_size))
            throw damaged(QStringLiteral("部件 %1 不完整").arg(name));
        writer.addRaw(name.toUtf8(), raw);
    }
    for (const QString& name : std::as_const(m_added))
        writePending(name, m_pending.value(name));
    writer.finish();
}

void Package::save() {
    // If writeArchive throws, the SaveFile destructor removes the temporary file and the target is
    // left as it was.
    SaveFile file(m_path);
    FileZipOutput out(file);
    writeArchive(out);
    // Everything has been read from the old file; it is let go before the new one takes its place.
    closeArchive();
    file.commit();
}

QByteArray Package::saveToBytes() {
    BytesZipOutput out;
    writeArchive(out);
    return std::move(out.bytes);
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and a top-level "a.xml" gives
// "_rels/a.xml.rels".
QString relsPartFor(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString dir = slash < 0 ? QString() : part.left(slash + 1);
    return dir + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Resolves a relationship target against the folder of the source part into a part name with no
// leading slash. A target starting with '/' is taken from the root. Source "xl/workbook.xml" with
// "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", and "../../x" is refused.
QString resolvePartName(const QString& sourcePart, const QString& target) {
    auto refuse = [&] { return damaged(QStringLiteral("部件引用无效：%1").arg(target)); };
    if (target.isEmpty() || target.contains(u'\\') || target.contains(u'?') || target.contains(u'#'))
        throw refuse();
    // A scheme ("http:", "file:") means the target is outside the package.
    const qsizetype colon = target.indexOf(u':');
    if (colon >= 0)
        throw refuse();
    // Decoding happens after the raw checks, so the decoded text is checked again for NUL and
    // backslash.
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    if (decoded.contains(QChar(0)) || decoded.contains(u'\\'))
        throw refuse();
    QStringList parts;
    QString path = decoded;
    if (!path.startsWith(u'/')) {
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        path = (slash < 0 ? QString() : sourcePart.left(slash + 1)) + path;
    }
    const QStringList segments = path.split(u'/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString& s = segments.at(i);
        // Empty segments from "//" or a trailing slash are refused. Only the one in front of a
        // leading slash is skipped.
        if (s.isEmpty()) {
            if (i == 0)
                continue; // leading '/'
            throw refuse();
        }
        if (s == u".")
            continue;
        // A ".." with nothing left to pop would climb out of the package, so it is refused.
        if (s == u"..") {
            if (parts.isEmpty())
                throw refuse();
            parts.removeLast();
            continue;
        }
        parts.append(s);
    }
    if (parts.isEmpty())
        throw refuse();
    return parts.join(u'/');
}

} // namespace spreadsheet
