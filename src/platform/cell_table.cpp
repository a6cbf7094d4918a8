#include "cell_table.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace platform {

namespace {

constexpr qsizetype kLargestStore = 0x7FFF'FFFF; // where a text starts must leave the number bit clear
constexpr char16_t kLongText = 0x8000;           // a length's first unit when the length takes two

// A text's hash, worked out here rather than by qHash: every text a grid is given is hashed, and most are short.
// Four units at a time are mixed in, and the result is mixed whole so that its low bits, which choose the slot,
// depend on every unit.
quint32 hashOf(QStringView text) {
    const char16_t* at = text.utf16();
    qsizetype units = text.size();
    quint64 h = quint64(units) * 0x9E37'79B9'7F4A'7C15;
    for (; units >= 4; at += 4, units -= 4) {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        h = (h ^ word) * 0xBF58'476D'1CE4'E5B9;
        h ^= h >> 32;
    }
    quint64 rest = 0;
    for (qsizetype i = 0; i < units; ++i)
        rest |= quint64(at[i]) << (16 * i);
    h = (h ^ rest) * 0x94D0'49BB'1331'11EB;
    h ^= h >> 31;
    h *= 0xBF58'476D'1CE4'E5B9;
    h ^= h >> 29;
    return quint32(h ^ (h >> 32));
}

bool equalTexts(QStringView a, QStringView b) {
    return a.size() == b.size() && std::memcmp(a.utf16(), b.utf16(), size_t(a.size()) * sizeof(char16_t)) == 0;
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The number a text shows when the text is the one way that number is written: digits without a leading zero,
// a minus only before a number that is not 0, and either no point or a point and two decimals.
std::optional<std::pair<qint64, int>> numberOf(QStringView text, qint64 largest) {
    const qsizetype n = text.size();
    if (n == 0 || n > 13)
        return std::nullopt;
    const bool negative = text[0] == u'-';
    qsizetype i = negative ? 1 : 0;
    const qsizetype start = i;
    qint64 value = 0;
    for (; i < n && isDigit(text[i]); ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    if (i == start || (i - start > 1 && text[start] == u'0'))
        return std::nullopt;
    int decimals = 0;
    if (i < n) {
        if (n - i != 3 || text[i] != u'.' || !isDigit(text[i + 1]) || !isDigit(text[i + 2]))
            return std::nullopt;
        value = value * 100 + (text[i + 1].unicode() - u'0') * 10 + (text[i + 2].unicode() - u'0');
        decimals = 2;
    }
    if (value > largest || (negative && value == 0))
        return std::nullopt;
    return std::pair(negative ? -value : value, decimals);
}

QString numberText(qint64 value, int decimals) {
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    char16_t text[48];
    qsizetype at = std::size(text);
    for (int digit = 0; digit <= decimals || magnitude != 0; ++digit) {
        if (digit == decimals && decimals > 0)
            text[--at] = u'.';
        text[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    }
    if (value < 0)
        text[--at] = u'-';
    return QString(reinterpret_cast<const QChar*>(text + at), qsizetype(std::size(text)) - at);
}

// A stored text: its first unit and its length, after the one or two units that hold the length.
std::pair<qsizetype, qsizetype> recordAt(const char16_t* store, qsizetype at) {
    const char16_t first = store[at];
    if (!(first & kLongText))
        return {at + 1, first};
    return {at + 2, (qsizetype(first & ~kLongText) << 15) | store[at + 1]};
}

} // namespace

QString CellValue::text() const {
    return m_decimals < 0 ? m_text.toString() : numberText(m_value, m_decimals);
}

void CellTable::setCols(int cols) {
    cols = std::max(0, cols);
    if (cols == m_cols)
        return;
    GrowingBlock<quint32> cells(qsizetype(m_rows) * cols, 0);
    const int kept = std::min(cols, m_cols);
    for (int r = 0; r < m_rows; ++r) {
        const quint32* from = m_cells.constData() + qsizetype(r) * m_cols;
        std::copy(from, from + kept, cells.data() + qsizetype(r) * cols);
        forget(from + kept, m_cols - kept);
    }
    m_cells = std::move(cells);
    m_cols = cols;
    compactIfWasteful();
}

void CellTable::resizeRows(int rows) {
    rows = std::max(0, rows);
    if (rows < m_rows)
        forget(m_cells.constData() + qsizetype(rows) * m_cols, qsizetype(m_rows - rows) * m_cols);
    m_cells.resize(qsizetype(rows) * m_cols);
    m_rows = rows;
    compactIfWasteful();
}

void CellTable::insertRows(int at, int count) {
    // Grown at the end, where a large block can grow where it is, and moved down in place: inserting at the front
    // would copy every cell into a second block.
    const qsizetype from = qsizetype(at) * m_cols;
    const qsizetype added = qsizetype(count) * m_cols;
    const qsizetype size = m_cells.size();
    m_cells.resize(size + added);
    quint32* cells = m_cells.data();
    std::copy_backward(cells + from, cells + size, cells + size + added);
    std::fill_n(cells + from, added, 0);
    m_rows += count;
}

void CellTable::removeRows(int at, int count) {
    forget(m_cells.constData() + qsizetype(at) * m_cols, qsizetype(count) * m_cols);
    m_cells.remove(qsizetype(at) * m_cols, qsizetype(count) * m_cols);
    m_rows -= count;
    compactIfWasteful();
}

QString CellTable::text(int row, int col) const {
    const quint32 c = cell(row, col);
    if (c == 0)
        return {};
    if (c & kNumber)
        return numberText(qint32(c << 2) >> 2, c & kCents ? 2 : 0);
    return storedText(c).toString();
}

QStringList CellTable::texts(int row) const {
    QStringList out;
    out.reserve(m_cols);
    for (int c = 0; c < m_cols; ++c)
        out.append(text(row, c));
    return out;
}

void CellTable::set(int row, int col, const CellValue& value) {
    set(row, col, encode(value, col));
}

void CellTable::set(int row, int col, quint32 c) {
    quint32& target = cell(row, col);
    if (c == target)
        return;
    if (target == 0) {
        target = c;
        return;
    }
    forget(&target, 1);
    target = c;
    compactIfWasteful();
}

template <typename Fill> int CellTable::appendFilled(Fill fill) {
    const qsizetype first = m_cells.size();
    const qsizetype storeSize = m_store.size();
    const qsizetype texts = m_texts;
    const qsizetype work = m_work;
    m_cells.resize(first + m_cols);
    try {
        fill(m_cells.data() + first); // storing texts leaves the cells where they are
    } catch (...) {
        // Nothing here takes memory: the cells and the store only shrink, and the texts the row stored leave the
        // index and the columns' last texts.
        m_cells.resize(first);
        for (qsizetype at = std::max<qsizetype>(storeSize, 1); at < m_store.size();) {
            const auto [start, length] = recordAt(m_store.constData(), at);
            removeFromIndex(hashOf(QStringView(m_store.constData() + start, length)), quint32(at));
            at = start + length;
        }
        for (quint32& last : m_lastStored) {
            if (last >= storeSize)
                last = 0;
        }
        m_store.resize(storeSize);
        m_texts = texts;
        m_work = work;
        throw;
    }
    return m_rows++;
}

int CellTable::appendRow(std::initializer_list<CellValue> values) {
    return appendFilled([&](quint32* row) {
        int col = 0;
        for (const CellValue& v : values) {
            if (col == m_cols)
                break;
            row[col] = encode(v, col);
            ++col;
        }
    });
}

int CellTable::appendTexts(const QStringList& texts, const QStringList& above) {
    const qsizetype n = std::min<qsizetype>(texts.size(), m_cols);
    const bool sameWidth = m_rows > 0 && above.size() >= n;
    return appendFilled([&](quint32* row) {
        for (qsizetype c = 0; c < n; ++c) {
            const QString& t = texts[c];
            if (sameWidth && t.constData() == above[c].constData() && t.size() == above[c].size())
                row[c] = row[c - m_cols];
            else
                row[c] = textCell(t, int(c));
        }
    });
}

int CellTable::appendCopy(int row) {
    const qsizetype at = m_cells.size();
    m_cells.resize(at + m_cols);
    std::copy_n(m_cells.constData() + qsizetype(row) * m_cols, m_cols, m_cells.data() + at);
    return m_rows++;
}

void CellTable::reorderRows(const QList<int>& order) {
    // Where each row of the result comes from. A row asked for again comes from a copy of it appended for that,
    // so that every row is taken once and the rows move in place through one spare row: a large table is never
    // held twice. All the memory, the copies' room included, is had before any row moves.
    const int original = m_rows;
    std::vector<bool> taken(size_t(original), false);
    qsizetype copies = 0;
    for (int row : order) {
        if (taken[size_t(row)])
            ++copies;
        taken[size_t(row)] = true;
    }
    const qsizetype kept = order.size();
    const qsizetype dropped = std::count(taken.begin(), taken.end(), false);
    std::vector<int> from;
    from.reserve(size_t(kept + dropped));
    std::vector<bool> done(size_t(kept + dropped), false);
    std::vector<quint32> spare(static_cast<size_t>(m_cols));
    m_cells.reserve((qsizetype(original) + copies) * m_cols);
    std::fill(taken.begin(), taken.end(), false);
    for (int row : order) {
        if (!taken[size_t(row)]) {
            taken[size_t(row)] = true;
            from.push_back(row);
            continue;
        }
        from.push_back(appendCopy(row));
    }
    for (int r = 0; r < original; ++r) {
        if (!taken[size_t(r)]) {
            forget(m_cells.constData() + qsizetype(r) * m_cols, m_cols);
            from.push_back(r);
        }
    }
    quint32* cells = m_cells.data();
    for (qsizetype p = 0; p < qsizetype(from.size()); ++p) {
        if (done[size_t(p)] || from[size_t(p)] == p)
            continue;
        std::copy_n(cells + p * m_cols, m_cols, spare.data());
        for (qsizetype q = p;;) {
            done[size_t(q)] = true;
            const qsizetype source = from[size_t(q)];
            if (source == p) {
                std::copy_n(spare.data(), m_cols, cells + q * m_cols);
                break;
            }
            std::copy_n(cells + source * m_cols, m_cols, cells + q * m_cols);
            q = source;
        }
    }
    m_cells.resize(kept * m_cols);
    m_rows = int(kept);
    compactIfWasteful();
}

void CellTable::clearCells() {
    m_cells.fill(0);
    m_store = {};
    m_index = std::vector<quint64>();
    m_lastStored = std::vector<quint32>();
    m_texts = 0;
    m_forgotten = 0;
    m_work = 0;
}

void CellTable::squeeze() {
    m_cells.squeeze();
    m_store.squeeze();
    m_index = std::vector<quint64>();
}

quint32 CellTable::numberCell(qint64 value, int decimals) {
    return kNumber | (decimals == 2 ? kCents : 0) | (quint32(value) & ~(kNumber | kCents));
}

quint32 CellTable::encode(const CellValue& value, int col) {
    if (value.m_decimals < 0)
        return textCell(value.m_text, col);
    if ((value.m_decimals == 0 || value.m_decimals == 2) && value.m_value >= -kLargest && value.m_value <= kLargest)
        return numberCell(value.m_value, value.m_decimals);
    return stored(numberText(value.m_value, value.m_decimals));
}

quint32 CellTable::textCell(QStringView text, int col) {
    if (text.isEmpty())
        return 0;
    if (const auto n = numberOf(text, kLargest))
        return numberCell(n->first, n->second);
    // Texts repeat down a column (a block's type and name, an item, a collector): the text the column stored last
    // is compared before the index is asked.
    if (m_lastStored.size() != size_t(m_cols))
        m_lastStored = std::vector<quint32>(size_t(m_cols), 0);
    quint32& last = m_lastStored[col];
    if (last == 0 || !equalTexts(storedText(last), text))
        last = stored(text);
    return last;
}

quint32 CellTable::stored(QStringView text) {
    const quint32 hash = hashOf(text);
    if (m_index.empty())
        rebuildIndex(m_texts + 1);
    const qsizetype mask = qsizetype(m_index.size()) - 1;
    for (qsizetype i = hash & mask;; i = (i + 1) & mask) {
        const quint64 slot = m_index[i];
        if (slot == 0)
            break;
        if (quint32(slot >> 32) == hash && equalTexts(storedText(quint32(slot)), text))
            return quint32(slot);
    }
    const qsizetype at = std::max<qsizetype>(m_store.size(), 1);
    const qsizetype lengthUnits = text.size() < kLongText ? 1 : 2;
    const qsizetype units = lengthUnits + text.size();
    if (at + units > kLargestStore)
        throw std::length_error("grid texts too large");
    // The room in the index and then in the store is had first: when it cannot be, both stay as they were.
    if ((m_texts + 1) * 4 > qsizetype(m_index.size()) * 3)
        rebuildIndex((m_texts + 1) * 2);
    m_store.resize(at + units);
    char16_t* record = m_store.data() + at;
    if (lengthUnits == 1) {
        record[0] = char16_t(text.size());
    } else {
        record[0] = char16_t(kLongText | (text.size() >> 15));
        record[1] = char16_t(text.size() & 0x7FFF);
    }
    std::copy_n(reinterpret_cast<const char16_t*>(text.data()), text.size(), record + lengthUnits);
    ++m_texts;
    m_work += units;
    insertIntoIndex(hash, quint32(at));
    return quint32(at);
}

QStringView CellTable::storedText(quint32 at) const {
    const auto [start, length] = recordAt(m_store.constData(), at);
    return QStringView(m_store.constData() + start, length);
}

void CellTable::insertIntoIndex(quint32 hash, quint32 at) {
    const qsizetype mask = qsizetype(m_index.size()) - 1;
    qsizetype i = hash & mask;
    while (m_index[i] != 0)
        i = (i + 1) & mask;
    m_index[i] = (quint64(hash) << 32) | at;
}

void CellTable::removeFromIndex(quint32 hash, quint32 at) {
    const qsizetype mask = qsizetype(m_index.size()) - 1;
    qsizetype hole = hash & mask;
    for (; quint32(m_index[hole]) != at; hole = (hole + 1) & mask) {
        if (m_index[hole] == 0)
            return;
    }
    // The later texts of the run move up into the hole where that is still at or after their own slot, so that
    // each is found again from its hash.
    for (qsizetype i = (hole + 1) & mask; m_index[i] != 0; i = (i + 1) & mask) {
        const qsizetype home = qsizetype(m_index[i] >> 32) & mask;
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_index[hole] = m_index[i];
            hole = i;
        }
    }
    m_index[hole] = 0;
}

void CellTable::rebuildIndex(qsizetype texts) {
    qsizetype size = 16;
    while (size * 3 < texts * 4)
        size *= 2;
    const std::vector<quint64> old = std::exchange(m_index, std::vector<quint64>(size_t(size), 0));
    if (!old.empty()) {
        for (quint64 slot : old) {
            if (slot != 0)
                insertIntoIndex(quint32(slot >> 32), quint32(slot));
        }
        return;
    }
    // After squeeze: the stored texts are found again by walking the store.
    for (qsizetype at = 1; at < m_store.size();) {
        const auto [start, length] = recordAt(m_store.constData(), at);
        insertIntoIndex(hashOf(QStringView(m_store.constData() + start, length)), quint32(at));
        at = start + length;
    }
}

void CellTable::forget(const quint32* cells, qsizetype count) {
    m_work += count;
    for (qsizetype i = 0; i < count; ++i) {
        if (cells[i] != 0 && !(cells[i] & kNumber)) {
            const auto [start, length] = recordAt(m_store.constData(), cells[i]);
            m_forgotten += start + length - cells[i];
        }
    }
}

void CellTable::compactIfWasteful() {
    // Texts are never taken out one by one, as another cell may still show them. Once what cells stopped showing
    // could be half the store (counted per cell that showed it: at most that), the texts still shown move to a new
    // store. As that walks the cells and the store, it also waits until the cells forgotten and units stored since
    // the last time reach half their size, so that n overwrites cost O(n) however the texts repeat; the store stays
    // under a unit a cell plus twice the texts shown now or at the last compaction, plus 4,096 units. (A count of
    // cells per text would cost memory and a store access per cell written, and would still have to wait.)
    if (m_forgotten <= 4096 || m_forgotten * 2 <= m_store.size() || m_work * 2 < m_cells.size() + m_store.size())
        return;
    if (!compact())
        m_work = 0; // the memory was not to be had: try again after as much work again
}

bool CellTable::compact() {
    // All the memory is had before anything changes: a mark per unit of the store for the texts shown, then the
    // new store, of the size they take.
    const qsizetype size = m_store.size();
    std::vector<quint64> shown;
    GrowingBlock<char16_t> store;
    qsizetype texts = 0;
    try {
        shown.resize(size_t(size + 63) / 64);
        for (quint32 c : m_cells) {
            if (c != 0 && !(c & kNumber))
                shown[c >> 6] |= quint64(1) << (c & 63);
        }
        qsizetype units = 1;
        for (qsizetype at = 1; at < size;) {
            const auto [start, length] = recordAt(m_store.constData(), at);
            if (shown[size_t(at) >> 6] & (quint64(1) << (at & 63))) {
                units += start + length - at;
                ++texts;
            }
            at = start + length;
        }
        store.resize(units);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Each text shown is copied, and where it went is written over its old record's first two units (a record has
    // at least two: its length and one unit of text), from where the cells take it.
    char16_t* old = m_store.data();
    qsizetype to = 1;
    for (qsizetype at = 1; at < size;) {
        const auto [start, length] = recordAt(old, at);
        const qsizetype next = start + length;
        if (shown[size_t(at) >> 6] & (quint64(1) << (at & 63))) {
            std::copy(old + at, old + next, store.data() + to);
            old[at] = char16_t(to & 0xFFFF);
            old[at + 1] = char16_t(to >> 16);
            to += next - at;
        }
        at = next;
    }
    for (quint32& c : m_cells) {
        if (c != 0 && !(c & kNumber))
            c = quint32(old[c]) | (quint32(old[c + 1]) << 16);
    }
    m_store = std::move(store);
    m_index = std::vector<quint64>(); // built again from the store when a text is next stored
    m_lastStored = std::vector<quint32>();
    m_texts = texts;
    m_forgotten = 0;
    m_work = 0;
    return true;
}

} // namespace platform
