#include "package.h"

#include "error.h"
#include "file_io.h"

#include <QFile>
#include <QUrl>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <zip.h>

namespace spreadsheet {

namespace {
QString zipErrorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString archiveError(zip_t* za) {
    return QString::fromLocal8Bit(zip_strerror(za));
}

// Sheet markup repeats itself so much that the fastest level packs it nearly as small as the default level
// does, in a fraction of the time.
constexpr int kDeflateLevel = 1;

Error damaged(const QString& detail) {
    return Error(QStringLiteral("文件已损坏或不是Excel工作簿（%1）").arg(detail));
}
} // namespace

Package::~Package() {
    if (m_zip)
        zip_discard(m_zip);
    if (m_source)
        zip_source_free(m_source);
}

Package::Package(Package&& other) noexcept
    : m_zip(std::exchange(other.m_zip, nullptr)), m_source(std::exchange(other.m_source, nullptr)),
      m_path(std::move(other.m_path)), m_names(std::move(other.m_names)), m_byLowerName(std::move(other.m_byLowerName)),
      m_pending(std::move(other.m_pending)), m_removed(std::move(other.m_removed)), m_readBytes(other.m_readBytes) {}

Package Package::openFile(const QString& path) {
    // The file is read whole: the container is small beside what it unpacks to, and saving then writes a new
    // file in one step instead of leaving the zip library's temporary file behind when the program is killed.
    const QByteArray bytes = readFileBytes(path, kMaxReadBytes);
    Package p = openBytes(bytes);
    p.m_path = path;
    p.m_readBytes = bytes.size();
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
    // The buffer source copies nothing; the data must outlive it, so it is duplicated into malloc'd memory
    // the source frees itself.
    void* copy = malloc(size_t(data.size()));
    if (!copy)
        throw Error(QStringLiteral("内存不足"));
    memcpy(copy, data.constData(), size_t(data.size()));
    p.m_source = zip_source_buffer_create(copy, zip_uint64_t(data.size()), 1, &error);
    if (!p.m_source) {
        free(copy);
        throw Error(zipErrorText(&error));
    }
    zip_source_keep(p.m_source);
    p.m_zip = zip_open_from_source(p.m_source, ZIP_CHECKCONS, &error);
    if (!p.m_zip) {
        // A failed open leaves the archive's reference with us; ours is dropped by the destructor.
        zip_source_free(p.m_source);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw damaged(text);
    }
    p.index();
    return p;
}

Package Package::createBytes() {
    Package p;
    zip_error_t error;
    zip_error_init(&error);
    p.m_source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!p.m_source)
        throw Error(zipErrorText(&error));
    zip_source_keep(p.m_source);
    p.m_zip = zip_open_from_source(p.m_source, ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!p.m_zip) {
        zip_source_free(p.m_source);
        const QString text = zipErrorText(&error);
        zip_error_fini(&error);
        throw Error(text);
    }
    return p;
}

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

bool Package::has(const QString& name) const {
    const QString key = name.toLower();
    if (m_pending.contains(actualName(name)))
        return true;
    return m_byLowerName.contains(key) && !m_removed.contains(m_names.at(m_byLowerName.value(key)));
}

QString Package::actualName(const QString& name) const {
    const auto it = m_byLowerName.constFind(name.toLower());
    if (it != m_byLowerName.cend())
        return m_names.at(it.value());
    for (auto p = m_pending.cbegin(); p != m_pending.cend(); ++p)
        if (p.key().compare(name, Qt::CaseInsensitive) == 0)
            return p.key();
    return name;
}

QByteArray Package::read(const QString& name) {
    const QString actual = actualName(name);
    if (m_pending.contains(actual))
        return m_pending.value(actual);
    const auto it = m_byLowerName.constFind(name.toLower());
    if (it == m_byLowerName.cend() || m_removed.contains(actual))
        throw damaged(QStringLiteral("缺少部件 %1").arg(name));
    const zip_uint64_t index = zip_uint64_t(it.value());
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        throw damaged(archiveError(m_zip));
    const qint64 budget = kMaxReadBytes - m_readBytes;
    if (st.size > zip_uint64_t(budget))
        throw damaged(QStringLiteral("部件 %1 过大").arg(name));
    zip_file_t* file = zip_fopen_index(m_zip, index, 0);
    if (!file)
        throw damaged(archiveError(m_zip));
    QByteArray data;
    data.resize(qsizetype(st.size));
    qint64 got = 0;
    char probe = 0;
    while (got < qint64(st.size)) {
        const zip_int64_t n = zip_fread(file, data.data() + got, zip_uint64_t(qint64(st.size) - got));
        if (n < 0) {
            const QString text = QString::fromLocal8Bit(zip_file_strerror(file));
            zip_fclose(file);
            throw damaged(text);
        }
        if (n == 0)
            break;
        got += n;
    }
    // More data than declared, or less, means the entry lies about itself.
    const zip_int64_t extra = got == qint64(st.size) ? zip_fread(file, &probe, 1) : 0;
    const int closed = zip_fclose(file);
    if (got != qint64(st.size) || extra != 0 || closed != 0)
        throw damaged(QStringLiteral("部件 %1 不完整").arg(name));
    m_readBytes += got;
    return data;
}

void Package::write(const QString& name, const QByteArray& data) {
    const QString actual = actualName(name);
    m_removed.removeAll(actual);
    m_pending.insert(actual, data);
}

void Package::remove(const QString& name) {
    const QString actual = actualName(name);
    m_pending.remove(actual);
    if (m_byLowerName.contains(actual.toLower()) && !m_removed.contains(actual))
        m_removed.append(actual);
}

void Package::applyChanges() {
    for (const QString& name : std::as_const(m_removed)) {
        const auto it = m_byLowerName.constFind(name.toLower());
        if (it != m_byLowerName.cend() && zip_delete(m_zip, zip_uint64_t(it.value())) != 0)
            throw Error(archiveError(m_zip));
    }
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        // The pending data stays alive until the archive is closed, so libzip reads it in place.
        zip_source_t* src = zip_source_buffer(m_zip, it.value().constData(), zip_uint64_t(it.value().size()), 0);
        if (!src)
            throw Error(archiveError(m_zip));
        const QByteArray name = it.key().toUtf8();
        // A replaced entry would keep its old compression method, and libzip then ignores the level we ask
        // for and compresses at the slowest one; writing the part as a new entry lets us choose.
        const auto existing = m_byLowerName.constFind(it.key().toLower());
        if (existing != m_byLowerName.cend() && !m_removed.contains(it.key()) &&
            zip_delete(m_zip, zip_uint64_t(existing.value())) != 0) {
            zip_source_free(src);
            throw Error(archiveError(m_zip));
        }
        const zip_int64_t index = zip_file_add(m_zip, name.constData(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            throw Error(archiveError(m_zip));
        }
        zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel);
    }
}

void Package::save() {
    replaceFileContents(m_path, saveToBytes());
}

QByteArray Package::saveToBytes() {
    if (!m_source)
        throw Error(QStringLiteral("工作簿不在内存中"));
    applyChanges();
    if (zip_close(m_zip) != 0)
        throw Error(archiveError(m_zip));
    m_zip = nullptr;
    QByteArray out;
    if (zip_source_open(m_source) != 0)
        throw Error(QStringLiteral("无法读取输出"));
    char buf[65536];
    zip_int64_t n;
    while ((n = zip_source_read(m_source, buf, sizeof buf)) > 0)
        out.append(buf, qsizetype(n));
    zip_source_close(m_source);
    return out;
}

QString relsPartFor(const QString& part) {
    const qsizetype slash = part.lastIndexOf(u'/');
    const QString dir = slash < 0 ? QString() : part.left(slash + 1);
    return dir + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

QString resolvePartName(const QString& sourcePart, const QString& target) {
    auto refuse = [&] { return damaged(QStringLiteral("部件引用无效：%1").arg(target)); };
    if (target.isEmpty() || target.contains(u'\\') || target.contains(u'?') || target.contains(u'#'))
        throw refuse();
    // A scheme ("http:", "file:") means the target is outside the package.
    const qsizetype colon = target.indexOf(u':');
    if (colon >= 0)
        throw refuse();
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
        if (s.isEmpty()) {
            if (i == 0)
                continue; // leading '/'
            throw refuse();
        }
        if (s == u".")
            continue;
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
