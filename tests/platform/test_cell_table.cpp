#include "db/money.h"
#include "platform/cell_table.h"

#include <QHash>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// AddressSanitizer reserves terabytes of address space for its shadow memory, so no limit on it can be set.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_ADDRESS_SANITIZER 1
#endif
#endif

using platform::CellTable;
using platform::CellValue;

namespace {

// Allocations through operator new can be made to fail, to see what a failure half-way leaves behind.
thread_local long t_allocationsLeft = -1; // the allocation that finds 0 fails; -1: none does
thread_local int t_failures = 0;

void* allocate(std::size_t size) {
    if (t_allocationsLeft >= 0 && t_allocationsLeft-- == 0) {
        ++t_failures;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// While it lives, the allocation after `allowed` others fails.
class FailingAllocation {
public:
    explicit FailingAllocation(long allowed) : m_failuresBefore(t_failures) { t_allocationsLeft = allowed; }
    ~FailingAllocation() { t_allocationsLeft = -1; }
    bool failed() const { return t_failures > m_failuresBefore; }

private:
    int m_failuresBefore;
};

QList<QStringList> textsOf(const CellTable& t) {
    QList<QStringList> rows;
    for (int r = 0; r < t.rows(); ++r)
        rows.append(t.texts(r));
    return rows;
}

// The texts a table should show, kept beside it, and the units of store the texts shown take (each once, with its
// length), now and at most so far.
class Expected {
public:
    explicit Expected(int cols) : m_cols(cols) {}

    void appendRow(CellTable& t, const QStringList& texts) {
        t.appendTexts(texts, {});
        m_rows.append(QStringList(m_cols));
        for (int c = 0; c < m_cols; ++c)
            show(t, int(m_rows.size()) - 1, c, texts.value(c));
    }
    void set(CellTable& t, int row, int col, const QString& text) {
        t.set(row, col, text);
        hide(m_rows[row][col]);
        show(t, row, col, text);
    }
    void removeRow(CellTable& t, int row) {
        t.removeRows(row, 1);
        for (const QString& text : std::as_const(m_rows[row]))
            hide(text);
        m_rows.removeAt(row);
    }
    const QList<QStringList>& rows() const { return m_rows; }
    // The store stays under a unit a cell, twice the most its texts shown ever took, and 4,096 units.
    qsizetype storeBound() const { return m_rows.size() * m_cols + 2 * (1 + m_mostUnits) + 4096; }

private:
    static qsizetype unitsOf(const QString& text) { return text.size() + (text.size() < 0x8000 ? 1 : 2); }
    void show(const CellTable& t, int row, int col, const QString& text) {
        m_rows[row][col] = text;
        if (text.isEmpty() || t.isNumber(row, col))
            return;
        if (m_shown[text]++ == 0) {
            m_units += unitsOf(text);
            m_mostUnits = std::max(m_mostUnits, m_units);
        }
    }
    void hide(const QString& text) {
        const auto it = m_shown.find(text);
        if (it != m_shown.end() && --*it == 0) {
            m_units -= unitsOf(text);
            m_shown.erase(it);
        }
    }

    int m_cols;
    QList<QStringList> m_rows;
    QHash<QString, int> m_shown; // texts stored, by the cells showing them
    qsizetype m_units = 0;
    qsizetype m_mostUnits = 0;
};

enum class Overwrite { Repeated, Distinct, Numbers, Blanks, Long, Mixed };

QString overwriteText(Overwrite kind, int i, std::mt19937& random) {
    static const QStringList names{
        QStringLiteral("张会计"), QStringLiteral("李出纳"), QStringLiteral("物业管理费"), QStringLiteral("合计"),
        QStringLiteral("代收"),   QStringLiteral("现金"),   QStringLiteral("2024-01-31"), QStringLiteral("普通发票")};
    const quint32 n = random();
    switch (kind) {
    case Overwrite::Repeated:
        return names[n % names.size()];
    case Overwrite::Distinct:
        return QStringLiteral("摘要%1").arg(i);
    case Overwrite::Numbers:
        switch (n % 4) {
        case 0:
            return QString::number(n % 100000);
        case 1:
            return QStringLiteral("%1.%2").arg(int(n % 20000) - 10000).arg(n / 7 % 100, 2, 10, QLatin1Char('0'));
        case 2:
            return QString::number(qint64(n) * 1000); // beyond the numbers a cell holds
        default:
            return QStringLiteral("-0");
        }
    case Overwrite::Blanks:
        return i % 2 ? QString() : QStringLiteral("文本%1").arg(i % 500);
    case Overwrite::Long:
        return i % 250 == 0 ? QString(40000, u'长') + QString::number(i) : QStringLiteral("短%1").arg(i % 50);
    case Overwrite::Mixed:
        break;
    }
    return overwriteText(Overwrite(n % 5), i, random);
}

// Children of the test program that run with their address space limited, so that every allocation can fail,
// those that do not go through operator new (realloc) too. Each is a fresh process: one forked from Qt Test's
// would keep the malloc arena of its watchdog thread, whose reserved room no limit covers.
#if defined(Q_OS_LINUX) && !defined(VELMORA_ADDRESS_SANITIZER)
#define VELMORA_LIMITED_CHILD 1

constexpr char kLimitedChild[] = "--limited-child";

// The address space the process holds now.
qint64 addressSpace() {
    long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return qint64(pages) * ::sysconf(_SC_PAGESIZE);
}

// Lets the address space grow by `headroom` bytes beyond what the process holds now; a headroom below 0 lifts the
// limit again.
bool limitAddressSpace(qint64 headroom) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = headroom < 0 ? limit.rlim_max : rlim_t(addressSpace() + headroom);
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}

// The text of a cell of the limited fill, written into `out` without allocating: a label repeated down column 0,
// and in the others a short text of the row's own (or, with `kind` 2, a third one), so that most of the table's
// memory is its index of texts, which then is what cannot grow.
QStringView limitedText(int row, int col, char16_t (&out)[3], int kind = 0) {
    if (col == 0) {
        out[0] = row % 2 ? u'甲' : u'乙';
        out[1] = u'方';
        return QStringView(out, 2);
    }
    out[0] = u"行号改"[kind ? kind : col - 1];
    out[1] = char16_t(u'一' + row % 20000);
    out[2] = char16_t(u'一' + row / 20000);
    return QStringView(out, 3);
}

// Rows of texts appended until the table cannot grow, then cells overwritten and half the rows dropped with no
// memory left at all; null when every cell reads right afterwards.
const char* fillUntilFull() {
    constexpr int kCols = 3;
    constexpr int kMostRows = 10'000'000;
    CellTable t(kCols);
    QStringList list{QString(2, u' '), QString(3, u' '), QString(3, u' ')};
    std::vector<bool> overwritten(kMostRows, false);
    std::vector<void*> taken;
    taken.reserve(4096);
    char16_t text[kCols][3];
    if (!limitAddressSpace(qint64(32) << 20))
        return "setrlimit refused";
    int rows = 0;
    for (;; ++rows) {
        if (rows == kMostRows)
            return "the table never stopped growing";
        const qsizetype units = t.storedUnits();
        try {
            // Half the rows as text lists, changed in place so that nothing but the table allocates.
            if (rows % 2) {
                for (int c = 0; c < kCols; ++c) {
                    const QStringView v = limitedText(rows, c, text[c]);
                    std::copy(v.begin(), v.end(), list[c].data());
                }
                t.appendTexts(list, {});
            } else {
                t.appendRow(
                    {limitedText(rows, 0, text[0]), limitedText(rows, 1, text[1]), limitedText(rows, 2, text[2])});
            }
        } catch (const std::bad_alloc&) {
            if (t.rows() != rows || t.storedUnits() != units)
                return "a failed append changed the rows or the store";
            break;
        }
    }
    // What room is left is taken too, so that nothing that follows can have memory.
    for (size_t size = 1 << 20; size >= 16; size /= 2) {
        while (taken.size() < taken.capacity()) {
            void* p = std::malloc(size);
            if (!p)
                break;
            taken.push_back(p);
        }
    }
    // The second cell of the first rows overwritten: in even rows with the text the third cell shows, which
    // takes no memory, in odd rows with a text of its own, which needs room in the store.
    const int changed = std::min(rows, 20000);
    for (int r = 0; r < changed; ++r) {
        const qsizetype units = t.storedUnits();
        try {
            if (r % 2 == 0) {
                t.set(r, 1, limitedText(r, 2, text[2]));
            } else {
                t.set(r, 1, limitedText(r, 1, text[1], 2));
            }
            overwritten[size_t(r)] = true;
        } catch (const std::bad_alloc&) {
            if (t.storedUnits() != units)
                return "a failed overwrite changed the store";
        }
    }
    // The last half of the rows dropped: the store, half of it no longer shown, would be rebuilt, but
    // the memory for that cannot be had.
    const int kept = rows - rows / 2;
    t.removeRows(kept, rows - kept);
    for (void* p : taken)
        std::free(p);
    // The memory back, every cell still reads its text and the table takes rows again.
    if (!limitAddressSpace(-1))
        return "the limit could not be lifted";
    if (t.rows() != kept)
        return "rows were lost";
    for (int r = 0; r < kept; ++r) {
        for (int c = 0; c < kCols; ++c) {
            QStringView expected = limitedText(r, c, text[c]);
            if (c == 1 && overwritten[size_t(r)])
                expected = limitedText(r, r % 2 ? 1 : 2, text[1], r % 2 ? 2 : 0);
            if (t.text(r, c) != expected)
                return "a cell lost its text";
        }
    }
    t.appendRow({QStringLiteral("丁"), QStringLiteral("戊")});
    if (t.rows() != kept + 1 || t.text(kept, 0) != u"丁" || t.text(kept, 1) != u"戊" || !t.isEmpty(kept, 2))
        return "the row appended after the failure reads wrong";
    return nullptr;
}

// A reorder that asks for every row twice, with room for its lists and for the cells to grow by half, not to double.
const char* reorderWithoutRoom() {
    // 40 MiB of cells, beyond the size malloc may keep on its heap, so that they grow where they are.
    constexpr int kCols = 8;
    constexpr int kRows = (40 << 20) / (kCols * 4);
    CellTable t(kCols);
    t.reserveRows(kRows);
    for (int r = 0; r < kRows; ++r)
        t.appendRow({CellValue::number(r), CellValue::number(-r, 2), {}, {}, {}, {}, {}, CellValue::number(7)});
    QList<int> order;
    order.reserve(2 * kRows);
    for (int round = 0; round < 2; ++round) {
        for (int r = 0; r < kRows; ++r)
            order.append(r);
    }
    if (!limitAddressSpace(qint64(36) << 20))
        return "setrlimit refused";
    try {
        t.reorderRows(order);
        return "the reorder found room for every row twice";
    } catch (const std::bad_alloc&) {
    }
    if (t.rows() != kRows)
        return "a failed reorder changed the row count";
    for (int r = 0; r < kRows; ++r) {
        if (t.text(r, 0) != QString::number(r) || t.text(r, 7) != u"7" || !t.isEmpty(r, 2))
            return "a failed reorder moved a row";
    }
    return nullptr;
}

int runLimitedChild(const char* name) {
    const char* failure = "no such child";
    try {
        if (std::strcmp(name, "fill") == 0)
            failure = fillUntilFull();
        else if (std::strcmp(name, "reorder") == 0)
            failure = reorderWithoutRoom();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure)
        std::fprintf(stderr, "%s\n", failure);
    return failure ? 1 : 0;
}

// Runs the named child; the verdict is empty when it passed, else what it said or how it ended.
QString inLimitedChild(const char* name) {
    int pipe[2];
    if (::pipe(pipe) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipe[1], STDERR_FILENO);
        ::close(pipe[0]);
        ::close(pipe[1]);
        ::alarm(120); // a child that hangs ends
        ::execl("/proc/self/exe", "test_cell_table", kLimitedChild, name, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe[1]);
    if (child < 0) {
        ::close(pipe[0]);
        return QStringLiteral("no child");
    }
    QByteArray said;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status))
        return QStringLiteral("the child was ended by signal %1").arg(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0)
        return QString::fromUtf8(said.trimmed().isEmpty() ? QByteArray("the child failed") : said.trimmed());
    return {};
}
#endif

} // namespace

Q_DECLARE_METATYPE(Overwrite)

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

// The grid's cell store: every cell reads back the text it was given, whichever way it keeps it.
class TestCellTable : public QObject {
    Q_OBJECT
private slots:
    void textsReadBackExactly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        const QList<std::pair<const char*, bool>> cases{
            {"", false},          {"0", true},           {"-0", false},         {"0.00", true},
            {"-0.00", false},     {"12.05", true},       {"-12.05", true},      {"-0.05", true},
            {"007", false},       {"00.50", false},      {"1.5", false},        {"1.500", false},
            {"+1", false},        {"1.", false},         {".50", false},        {"1e3", false},
            {" 1", false},        {"1 ", false},         {"536870911", true},   {"-536870911", true},
            {"536870912", false}, {"5368709.11", true},  {"5368709.12", false}, {"99999999999999", false},
            {"合计", false},      {"2024-01-31", false}, {"FP000123", false},   {"1,234.00", false}};
        for (const auto& [text, number] : cases)
            QTest::newRow(*text ? text : "empty") << QString::fromUtf8(text) << number;
        QTest::newRow("fullwidth digits") << QStringLiteral("１２") << false;
        QTest::newRow("long text") << QString(40000, u'字') << false;
    }
    void textsReadBackExactly() {
        QFETCH(QString, text);
        QFETCH(bool, number);
        CellTable t(3);
        t.appendRow({QStringLiteral("左"), text, text});
        t.appendRow({});
        t.set(1, 1, text);
        for (int row : {0, 1}) {
            QCOMPARE(t.text(row, 1), text);
            QCOMPARE(t.text(row, 1).isNull(), text.isEmpty());
            QCOMPARE(t.isNumber(row, 1), number);
            QVERIFY(t.sameText(0, row, 1));
        }
        QCOMPARE(t.text(0, 0), QStringLiteral("左"));
        QVERIFY(t.isEmpty(1, 0));
        QCOMPARE(t.isEmpty(1, 1), text.isEmpty());
    }

    void numbersShowTheirDecimals_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("amount") << qint64(-1205) << 2 << QStringLiteral("-12.05");
        QTest::newRow("cents only") << qint64(5) << 2 << QStringLiteral("0.05");
        QTest::newRow("zero amount") << qint64(0) << 2 << QStringLiteral("0.00");
        QTest::newRow("row number") << qint64(647980) << 0 << QStringLiteral("647980");
        QTest::newRow("negative whole") << qint64(-7) << 0 << QStringLiteral("-7");
        QTest::newRow("beyond the packed range") << (qint64(1) << 40) << 2 << QStringLiteral("10995116277.76");
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 2 << QStringLiteral("-92233720368547758.08");
        QTest::newRow("four decimals") << qint64(123) << 4 << QStringLiteral("0.0123");
    }
    void numbersShowTheirDecimals() {
        QFETCH(qint64, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        CellTable t(2);
        t.appendRow({CellValue::number(value, decimals), text});
        QCOMPARE(t.text(0, 0), text);
        // A number and its text are one and the same cell content.
        QVERIFY(t.sameText(0, 0, 0) && t.text(0, 1) == text);
        t.appendRow({text});
        QVERIFY(t.sameText(0, 1, 0));
    }

    // An amount kept as its cents reads as the money type writes it, rounding and sign alike.
    void amountsReadAsMoneyWritesThem_data() {
        QTest::addColumn<qint64>("units");
        for (qint64 units :
             {qint64(0), qint64(123400), qint64(-5000), qint64(12350), qint64(12349), qint64(-12350), qint64(-10),
              qint64(-49), qint64(-50), qint64(53687091100), qint64(53687091200), qint64(9000000000000000LL),
              std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()})
            QTest::newRow(qPrintable(QString::number(units))) << units;
    }
    void amountsReadAsMoneyWritesThem() {
        QFETCH(qint64, units);
        const db::Money m = db::Money::fromUnits(units);
        CellTable t(1);
        t.appendRow({CellValue::number(m.cents(), 2)});
        QCOMPARE(t.text(0, 0), m.toString());
    }

    void rowsAndColumnsKeepTheirCells() {
        CellTable t(3);
        for (int i = 0; i < 6; ++i)
            t.appendRow({CellValue::number(i + 1), QStringLiteral("代收"), QStringLiteral("业主%1").arg(i % 2)});
        t.insertRows(2, 2);
        t.removeRows(5, 1); // the fourth row
        QCOMPARE(t.rows(), 7);
        QStringList firstColumn;
        for (int r = 0; r < t.rows(); ++r)
            firstColumn << t.text(r, 0);
        QCOMPARE(firstColumn, (QStringList{"1", "2", "", "", "3", "5", "6"}));
        QVERIFY(t.sameText(0, 4, 2));
        QVERIFY(!t.sameText(0, 1, 2));
        t.setCols(2);
        t.setCols(4);
        QCOMPARE(t.text(6, 1), QStringLiteral("代收"));
        QVERIFY(t.isEmpty(6, 2) && t.isEmpty(6, 3));
        t.resizeRows(1);
        t.resizeRows(2);
        QCOMPARE(t.text(0, 1), QStringLiteral("代收"));
        QVERIFY(t.isEmpty(1, 1));
        // Values beyond the columns are dropped; a table without columns still counts its rows.
        t.appendRow(
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"), QStringLiteral("e")});
        QCOMPARE(t.text(2, 3), QStringLiteral("d"));
        CellTable none;
        none.resizeRows(3);
        none.appendRow({QStringLiteral("x")});
        QCOMPARE(none.rows(), 4);
        t.clearCells();
        QCOMPARE(t.rows(), 3);
        QVERIFY(t.isEmpty(2, 3) && t.storedUnits() == 0);
    }

    // Rows of texts taken in one after another: a text shared with the row above takes its cell, any other its own.
    void textRowsTakeSharedTextsOnce() {
        const QString label = QStringLiteral("代收");
        const QString amount = QStringLiteral("12.50");
        CellTable t(3);
        QStringList above;
        const QList<QStringList> rows{{label, amount, QStringLiteral("a")},
                                      {label, amount, QStringLiteral("b")},
                                      {QStringLiteral("代付"), QStringLiteral("-1"), QStringLiteral("b")},
                                      {label}};
        for (const QStringList& r : rows) {
            t.appendTexts(r, above);
            above = r;
        }
        QStringList read;
        for (int r = 0; r < t.rows(); ++r)
            read << t.text(r, 0) + u'|' + t.text(r, 1) + u'|' + t.text(r, 2);
        QCOMPARE(read, (QStringList{QStringLiteral("代收|12.50|a"), QStringLiteral("代收|12.50|b"),
                                    QStringLiteral("代付|-1|b"), QStringLiteral("代收||")}));
        QVERIFY(t.sameText(0, 3, 0) && t.isNumber(1, 1));
    }

    void rowsComeInTheOrderAsked() {
        CellTable t(2);
        for (int i = 0; i < 5; ++i)
            t.appendRow({CellValue::number(i), QStringLiteral("行%1").arg(i)});
        t.reorderRows({4, 0, 0, 2});
        QStringList texts;
        for (int r = 0; r < t.rows(); ++r)
            texts << t.text(r, 0) + t.text(r, 1);
        QCOMPARE(texts, (QStringList{QStringLiteral("4行4"), QStringLiteral("0行0"), QStringLiteral("0行0"),
                                     QStringLiteral("2行2")}));
        t.set(2, 1, QStringLiteral("另"));
        QCOMPARE(t.text(1, 1), QStringLiteral("行0"));
        t.reorderRows({});
        QCOMPARE(t.rows(), 0);
        // Long cycles, rows left out and rows repeated, against the same rows gathered one by one.
        CellTable big(3);
        QList<int> order;
        for (int i = 0; i < 1000; ++i) {
            big.appendRow({CellValue::number(i), QStringLiteral("文%1").arg(i % 7), QStringLiteral("号%1").arg(i)});
            if (i % 10 != 3)
                order.prepend((i * 37) % 1000);
            if (i % 100 == 5)
                order.append(i);
        }
        QStringList expected;
        for (int row : std::as_const(order))
            expected << big.text(row, 0) + big.text(row, 1) + big.text(row, 2);
        big.reorderRows(order);
        QStringList read;
        for (int r = 0; r < big.rows(); ++r)
            read << big.text(r, 0) + big.text(r, 1) + big.text(r, 2);
        QCOMPARE(read, expected);
    }

    void repeatedTextsAreStoredOnce() {
        CellTable t(2);
        for (int i = 0; i < 10000; ++i)
            t.appendRow(
                {QStringLiteral("物业管理费"), QStringLiteral("2024-01-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'))});
        QVERIFY2(t.storedUnits() < 500, qPrintable(QString::number(t.storedUnits())));
    }

    // Texts that share all but one unit, or differ only in length, are different texts to the store, whatever the
    // length and wherever the unit.
    void nearTextsStayApart() {
        QStringList texts;
        for (int length = 1; length <= 10; ++length) {
            const QString base(length, u'字');
            texts << base << base + QChar(0) << base.chopped(1) + u'x';
            for (int at = 0; at < length; ++at) {
                QString t = base;
                t[at] = QChar(char16_t(u'字' + 1));
                texts << t;
            }
        }
        CellTable t(1);
        for (int round = 0; round < 2; ++round) {
            for (const QString& text : std::as_const(texts))
                t.appendRow({text});
        }
        for (int r = 0; r < t.rows(); ++r)
            QCOMPARE(t.text(r, 0), texts[r % texts.size()]);
        for (int i = 0; i < texts.size(); ++i)
            QVERIFY(t.sameText(i, i + int(texts.size()), 0));
    }

    void overwrittenTextsAreFreed() {
        CellTable t(2);
        t.appendRow({QStringLiteral("留下"), QStringLiteral("x")});
        t.appendRow({QStringLiteral("共用"), QStringLiteral("共用")});
        for (int i = 0; i < 100000; ++i)
            t.set(0, 1, QStringLiteral("临时文本%1").arg(i));
        QVERIFY2(t.storedUnits() < 40000, qPrintable(QString::number(t.storedUnits())));
        QCOMPARE(t.text(0, 0), QStringLiteral("留下"));
        QCOMPARE(t.text(0, 1), QStringLiteral("临时文本99999"));
        QVERIFY(t.sameText(1, 1, 0) && !t.sameText(0, 1, 0));
        for (int i = 0; i < 20000; ++i)
            t.appendRow({QStringLiteral("行%1").arg(i)});
        t.removeRows(2, 20000);
        t.set(0, 0, QStringLiteral("留下"));
        QVERIFY2(t.storedUnits() < 40000, qPrintable(QString::number(t.storedUnits())));
        QCOMPARE(t.text(1, 1), QStringLiteral("共用"));
    }

    // A column's texts are compared with the one it stored last; when the store is rebuilt, that one is forgotten.
    void aColumnsLastTextIsForgottenWithTheStore() {
        CellTable t(2);
        t.appendRow({QStringLiteral("甲方"), QStringLiteral("x")});
        t.appendRow({QStringLiteral("甲方"), QStringLiteral("y")});
        for (int i = 0; i < 50000; ++i)
            t.set(1, 1, QStringLiteral("临时文本%1").arg(i));
        t.appendRow({QStringLiteral("甲方"), QStringLiteral("临时文本49999")});
        t.appendRow({QStringLiteral("乙方"), QStringLiteral("x")});
        QCOMPARE(t.texts(2), (QStringList{QStringLiteral("甲方"), QStringLiteral("临时文本49999")}));
        QCOMPARE(t.texts(3), (QStringList{QStringLiteral("乙方"), QStringLiteral("x")}));
        QVERIFY(t.sameText(0, 2, 0) && t.sameText(1, 2, 1) && t.sameText(0, 3, 1));
        t.clearCells();
        t.appendRow({QStringLiteral("乙方")});
        QCOMPARE(t.text(4, 0), QStringLiteral("乙方"));
    }

    // Long runs of overwrites, each text read back from its own cell and cells of equal texts sharing one, while
    // the store keeps within its bound.
    void overwritesKeepEveryCellsText_data() {
        QTest::addColumn<Overwrite>("kind");
        QTest::addColumn<bool>("rowsToo");
        QTest::newRow("repeated texts") << Overwrite::Repeated << false;
        QTest::newRow("distinct texts") << Overwrite::Distinct << false;
        QTest::newRow("numbers") << Overwrite::Numbers << false;
        QTest::newRow("blanks and texts") << Overwrite::Blanks << false;
        QTest::newRow("long texts among short ones") << Overwrite::Long << false;
        QTest::newRow("all of them") << Overwrite::Mixed << false;
        QTest::newRow("all of them, rows dropped and added") << Overwrite::Mixed << true;
    }
    void overwritesKeepEveryCellsText() {
        QFETCH(Overwrite, kind);
        QFETCH(bool, rowsToo);
        constexpr int kCols = 6;
        std::mt19937 random(7);
        CellTable t(kCols);
        Expected expected(kCols);
        auto row = [&](int i) {
            QStringList texts;
            for (int c = 0; c < kCols; ++c)
                texts << overwriteText(kind, i * kCols + c, random);
            return texts;
        };
        for (int r = 0; r < 300; ++r)
            expected.appendRow(t, row(r));
        for (int i = 0; i < 60000; ++i) {
            if (rowsToo && i % 40 == 0) {
                if (random() % 2 && t.rows() > 200)
                    expected.removeRow(t, int(random() % t.rows()));
                else
                    expected.appendRow(t, row(i));
            } else {
                const int r = int(random() % t.rows());
                expected.set(t, r, int(random() % kCols), overwriteText(kind, i, random));
            }
            QVERIFY2(t.storedUnits() <= expected.storeBound(),
                     qPrintable(QStringLiteral("%1 units after %2 overwrites, bound %3")
                                    .arg(t.storedUnits())
                                    .arg(i)
                                    .arg(expected.storeBound())));
            if (i % 5000 == 4999)
                QCOMPARE(textsOf(t), expected.rows());
        }
        QCOMPARE(textsOf(t), expected.rows());
        for (int r = 0; r + 1 < t.rows(); ++r) {
            for (int c = 0; c < kCols; ++c)
                QCOMPARE(t.sameText(r, r + 1, c), expected.rows()[r][c] == expected.rows()[r + 1][c]);
        }
    }

    // The store is rebuilt now and then as cells are overwritten; whichever allocation of that fails, every cell
    // still reads back its text, and each overwrite is made whole or not at all.
    void aRebuildWithoutMemoryLeavesTheTableAsItWas() {
        constexpr int kRows = 300;
        CellTable t(4);
        QList<QStringList> before;
        for (int r = 0; r < kRows; ++r) {
            before.append({QStringLiteral("名称%1").arg(r), QStringLiteral("张会计"), QString::number(r),
                           QStringLiteral("摘要%1").arg(r % 40)});
            t.appendTexts(before.last(), {});
        }
        QStringList texts;
        for (int i = 0; i < 20000; ++i)
            texts << (i % 3 ? QStringLiteral("改%1").arg(i) : QString());
        int failures = 0;
        for (long allowed = 0;; ++allowed) {
            CellTable table = t;
            QList<QStringList> expected = before;
            {
                FailingAllocation failing(allowed);
                for (int i = 0; i < texts.size(); ++i) {
                    const int row = i * 7 % kRows;
                    const int col = i % 4;
                    try {
                        table.set(row, col, texts[i]);
                        expected[row][col] = texts[i];
                    } catch (const std::bad_alloc&) {
                    }
                }
                if (!failing.failed())
                    break;
            }
            ++failures;
            QCOMPARE(textsOf(table), expected);
            table.set(0, 0, QStringLiteral("之后"));
            QCOMPARE(table.text(0, 0), QStringLiteral("之后"));
        }
        QVERIFY(failures > 0);
    }

    // Rows appended while memory runs out: whichever allocation fails, the row goes whole with every text it
    // stored, the store is as it was, and the next row takes its place.
    void aFailedAppendLeavesTheTableAsItWas_data() {
        QTest::addColumn<bool>("asTexts");
        QTest::newRow("rows of texts") << true;
        QTest::newRow("rows of values") << false;
    }
    void aFailedAppendLeavesTheTableAsItWas() {
        QFETCH(bool, asTexts);
        const auto append = [asTexts](CellTable& t, const QStringList& row) {
            if (asTexts)
                t.appendTexts(row, {});
            else
                t.appendRow({row.value(0), row.value(1), row.value(2)});
        };
        QList<QStringList> rows;
        for (int i = 0; i < 200; ++i)
            rows.append({QStringLiteral("甲方"), QStringLiteral("乙%1").arg(i), QStringLiteral("丙%1").arg(i)});
        int failures = 0;
        for (long allowed = 0;; ++allowed) {
            CellTable t(3);
            QList<QStringList> expected;
            qsizetype units = 0;
            bool failed = false;
            {
                FailingAllocation failing(allowed);
                for (const QStringList& row : std::as_const(rows)) {
                    units = t.storedUnits();
                    try {
                        append(t, row);
                    } catch (const std::bad_alloc&) {
                        failed = true;
                        break;
                    }
                    expected.append(row);
                }
            }
            if (!failed)
                break;
            ++failures;
            QCOMPARE(t.rows(), expected.size());
            QCOMPARE(t.storedUnits(), units);
            QCOMPARE(textsOf(t), expected);
            // The failed row appended again stores its texts anew (nothing points at what was cut off), the next
            // row comes right after it, and so do the rest.
            const qsizetype failedRow = expected.size();
            const QStringList next{QStringLiteral("丁"), QStringLiteral("戊"), QString()};
            expected << rows[failedRow] << next;
            append(t, rows[failedRow]);
            append(t, next);
            QCOMPARE(t.rows(), expected.size());
            QCOMPARE(t.texts(t.rows() - 1), next);
            for (qsizetype i = failedRow + 1; i < rows.size(); ++i) {
                append(t, rows[i]);
                expected.append(rows[i]);
            }
            QCOMPARE(textsOf(t), expected);
            QVERIFY(t.sameText(0, t.rows() - 1, 0));
        }
        QVERIFY2(failures >= 3, qPrintable(QString::number(failures)));
    }

    // A reorder whose memory cannot be had leaves every row where it was and adds none.
    void aFailedReorderLeavesTheTableAsItWas() {
        CellTable t(2);
        for (int i = 0; i < 100; ++i)
            t.appendRow({CellValue::number(i), QStringLiteral("行%1").arg(i)});
        const QList<QStringList> before = textsOf(t);
        QList<int> order; // backwards, every third row left out and every fifth twice
        for (int i = 99; i >= 0; --i) {
            if (i % 3)
                order.append(i);
            if (i % 5 == 0)
                order.append(i);
        }
        QList<QStringList> reordered;
        for (int row : std::as_const(order))
            reordered.append(before[row]);
        int failures = 0;
        for (long allowed = 0;; ++allowed) {
            CellTable table = t;
            bool failed = false;
            {
                FailingAllocation failing(allowed);
                try {
                    table.reorderRows(order);
                } catch (const std::bad_alloc&) {
                    failed = true;
                }
            }
            if (!failed) {
                QCOMPARE(textsOf(table), reordered);
                break;
            }
            ++failures;
            QCOMPARE(table.rows(), t.rows());
            QCOMPARE(textsOf(table), before);
            QCOMPARE(table.storedUnits(), t.storedUnits());
        }
        QVERIFY(failures > 0);
    }

    // Under a limit on its address space, in a child: whatever allocation fails (the cells' or the store's
    // realloc, the index, the rebuild of the store), each change that fails leaves every cell, the row count and
    // the store as they were, and the table takes a row again once there is memory.
    void aTableThatCannotGrowStaysAsItWas_data() {
        QTest::addColumn<QString>("child");
        QTest::newRow("rows of texts appended until full, cells overwritten, rows dropped") << QStringLiteral("fill");
        QTest::newRow("every row repeated, with room for half of them") << QStringLiteral("reorder");
    }
    void aTableThatCannotGrowStaysAsItWas() {
#ifndef VELMORA_LIMITED_CHILD
        QSKIP("needs Linux, and a build without AddressSanitizer, which holds address space beyond any limit");
#else
        QFETCH(QString, child);
        const QString failure = inLimitedChild(child.toLatin1().constData());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
#endif
    }

    void aSqueezedTableFindsItsTextsAgain() {
        CellTable t(1);
        for (int i = 0; i < 1000; ++i)
            t.appendRow({QStringLiteral("名称%1").arg(i % 100)});
        const qsizetype units = t.storedUnits();
        t.squeeze();
        for (int i = 0; i < 1000; ++i)
            t.appendRow({QStringLiteral("名称%1").arg(i % 100)});
        QCOMPARE(t.storedUnits(), units);
        QVERIFY(t.sameText(5, 1005, 0));
        QCOMPARE(t.text(1999, 0), QStringLiteral("名称99"));
    }
};

int main(int argc, char** argv) {
#ifdef VELMORA_LIMITED_CHILD
    if (argc == 3 && std::strcmp(argv[1], kLimitedChild) == 0)
        return runLimitedChild(argv[2]);
#endif
    TestCellTable test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_cell_table.moc"
