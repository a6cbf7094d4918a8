/*
 * Checks, before a statement runs, that each text value bound to a known column fits that column.
 * The SQL is cut into tokens, split into statements at ';', and each INSERT … VALUES and UPDATE …
 * SET is read to find which "?" is written to which table and column. Each string parameter found
 * there is tested for lone surrogates and for its UTF-16 length against a fixed table of declared
 * lengths. The first failure throws DbError with kTextRefused and a message naming the column.
 */
#include "text_rule.h"

#include "column_lengths.h"
#include "connection.h"

#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

namespace db {

namespace {

// The text columns of the client's tables, keyed by lower-case table and column name (names compare without
// letter case on both engines).
const QHash<QString, QHash<QString, int>>& textColumns() {
    // Built once on first use. Tables that share columns start from a copy of another table's map:
    // items extends the code tables' map, receipts extends advances, and payments swaps two
    // receipt columns for their payment counterparts.
    static const QHash<QString, QHash<QString, int>> tables = [] {
        const QHash<QString, int> codeTable{{QStringLiteral("代号"), kCodeLength},
                                            {QStringLiteral("名称"), kNameLength},
                                            {QStringLiteral("备注"), kRemarkLength},
                                            {QStringLiteral("czydh"), kOperatorLength}};
        QHash<QString, int> items = codeTable;
        items.insert(QStringLiteral("上级代号"), kCodeLength);
        items.insert(QStringLiteral("顶级类别"), kTopCategoryLength);
        const QHash<QString, int> advances{
            {QStringLiteral("名称"), kNameLength},        {QStringLiteral("对象类型"), kPartyTypeLength},
            {QStringLiteral("摘要"), kSummaryLength},     {QStringLiteral("开票类型"), kCodeLength},
            {QStringLiteral("开票号"), kInvoiceNoLength}, {QStringLiteral("收款方式"), kCodeLength},
            {QStringLiteral("票据号"), kBillNoLength},    {QStringLiteral("收款人"), kPersonLength},
            {QStringLiteral("备注"), kRemarkLength},      {QStringLiteral("czydh"), kOperatorLength},
            {QStringLiteral("管理处"), kOfficeLength}};
        QHash<QString, int> receipts = advances;
        receipts.insert(QStringLiteral("项目"), kCodeLength);
        QHash<QString, int> payments = receipts;
        payments.remove(QStringLiteral("收款方式"));
        payments.remove(QStringLiteral("收款人"));
        payments.insert(QStringLiteral("付款方式"), kCodeLength);
        payments.insert(QStringLiteral("付款人"), kPersonLength);
        // Keys must already be lower case, because declaredLength lowercases only the lookup; the
        // last table lists its operator column alone.
        return QHash<QString, QHash<QString, int>>{
            {QStringLiteral("dsdf项目类别"), items},
            {QStringLiteral("dsdf开票类型new"), codeTable},
            {QStringLiteral("dsdf收款方式new"), codeTable},
            {QStringLiteral("dsdf收款记录new"), receipts},
            {QStringLiteral("dsdf预收记录"), advances},
            {QStringLiteral("dsdf付款记录new"), payments},
            {QStringLiteral("dsdf代收代付new"), {{QStringLiteral("czydh"), kOperatorLength}}}};
    }();
    return tables;
}

QString labelOf(QStringView column) {
    // The column czydh is shown under a readable label; any other column is shown by its own name.
    return column.compare(u"czydh", Qt::CaseInsensitive) == 0 ? QStringLiteral("操作员代号") : column.toString();
}

// A statement cut into what matters for finding the column each "?" is written to.
struct Token {
    // Word is a name or keyword, including a bracketed or double-quoted identifier without its
    // delimiters. Param is a '?'. Punct is one other symbol. Other is a string literal or a
    // number, which never names a column.
    enum Kind { Word, Param, Punct, Other } kind;
    QStringView text;
    qsizetype param = -1; // which value a Param binds
};

bool isWordChar(QChar c) {
    // '@', '#', '$' and surrogates count as name characters, so variables, temp-table names and
    // names with characters beyond the basic plane each stay one word.
    return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'$' || c.isSurrogate();
}

std::vector<Token> tokenize(QStringView sql) {
    std::vector<Token> out;
    qsizetype params = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && next == u'-') {
            // A line comment runs to its newline, which the next pass skips as space.
            while (i < n && sql[i] != u'\n')
                ++i;
        } else if (c == u'/' && next == u'*') {
            // A block comment with no close takes the rest of the text.
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            const qsizetype start = i++;
            // Doubled quotes inside a literal are stepped over two at a time, and the loop stops
            // at a single quote that closes it; the ++i below steps past that quote. With no
            // closing quote, i ends at n and then n+1, which min() clamps.
            while (i < n && !(sql[i] == u'\'' && (i + 1 >= n || sql[i + 1] != u'\'')))
                i += sql[i] == u'\'' ? 2 : 1;
            ++i;
            out.push_back({Token::Other, sql.mid(start, std::min(i, n) - start)});
        } else if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            // A name with no closing delimiter runs to the end of the text.
            const qsizetype end = sql.indexOf(close, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out.push_back({Token::Word, sql.mid(i + 1, stop - i - 1)});
            i = stop + 1;
        } else if (c == u'?') {
            // Each '?' outside literals and comments takes the next index over the whole text, in
            // the order positional values are bound.
            out.push_back({Token::Param, sql.mid(i, 1), params++});
            ++i;
        } else if (isWordChar(c)) {
            const qsizetype start = i;
            while (i < n && isWordChar(sql[i]))
                ++i;
            // A run that starts with a digit is a number and is kept as Other, so it is never read
            // as a column.
            out.push_back({c.isDigit() ? Token::Other : Token::Word, sql.mid(start, i - start)});
        } else {
            // Every other character is its own Punct token, so "<=" becomes two tokens.
            out.push_back({Token::Punct, sql.mid(i, 1)});
            ++i;
        }
    }
    return out;
}

// The table and column are views into the SQL text, valid only while that string lives.
struct Binding {
    qsizetype param;
    QStringView table;
    QStringView column;
};

// Reads the tokens from begin up to end and appends a Binding for each parameter written straight
// into a named column; a statement that starts with neither INSERT nor UPDATE adds nothing.
class StatementReader {
public:
    StatementReader(const std::vector<Token>& tokens, size_t begin, size_t end, std::vector<Binding>& out)
        : m_t(tokens), m_i(begin), m_end(end), m_out(out) {}

    void read() {
        if (isWord(u"INSERT"))
            readInsert();
        else if (isWord(u"UPDATE"))
            readUpdate();
    }

private:
    bool more() const { return m_i < m_end; }
    bool isWord(QStringView w) const {
        return more() && m_t[m_i].kind == Token::Word && m_t[m_i].text.compare(w, Qt::CaseInsensitive) == 0;
    }
    bool isPunct(char16_t c) const { return more() && m_t[m_i].kind == Token::Punct && m_t[m_i].text[0] == c; }

    // "dbo.T" or "T": the last part.
    QStringView qualifiedName() {
        // Takes the words joined by '.' and keeps the last, so "a.dbo.T" gives "T"; if there is no
        // word, the view is empty.
        QStringView name;
        while (more() && m_t[m_i].kind == Token::Word) {
            name = m_t[m_i++].text;
            if (!isPunct(u'.'))
                break;
            ++m_i;
        }
        return name;
    }

    // The tokens up to the next ',' or the closing ')' at this depth, or up to a stop word at depth 0.
    std::pair<size_t, size_t> item(std::initializer_list<QStringView> stopWords = {}) {
        // A ')' at depth 0 ends the item without being consumed, so the caller sees the list
        // close; nested parentheses such as function calls stay inside the item.
        const size_t start = m_i;
        int depth = 0;
        for (; more(); ++m_i) {
            if (isPunct(u'('))
                ++depth;
            else if (isPunct(u')') && depth-- == 0)
                break;
            else if (isPunct(u',') && depth == 0)
                break;
            else if (depth == 0 &&
                     std::any_of(stopWords.begin(), stopWords.end(), [&](QStringView w) { return isWord(w); }))
                break;
        }
        return {start, m_i};
    }

    // From the "(" the reader is at to past its ")": each item of the list, by its place and its tokens.
    template <typename F> void eachListItem(F&& f) {
        // Steps past the '(' here and past the ')' at the end; for an empty list, f is not called.
        ++m_i;
        for (size_t at = 0; more() && !isPunct(u')'); ++at) {
            const auto [begin, end] = item();
            f(at, begin, end);
            if (isPunct(u','))
                ++m_i;
        }
        ++m_i;
    }

    void bindIfParam(size_t begin, size_t end, QStringView table, QStringView column) {
        // Only a bare '?' counts: a value inside an expression such as COALESCE(?, '') is not
        // checked.
        if (end == begin + 1 && m_t[begin].kind == Token::Param)
            m_out.push_back({m_t[begin].param, table, column});
    }

    void readInsert() {
        ++m_i;
        if (isWord(u"INTO"))
            ++m_i;
        const QStringView table = qualifiedName();
        if (!isPunct(u'('))
            return;
        std::vector<QStringView> columns;
        eachListItem([&](size_t, size_t begin, size_t end) {
            // An item's last token is taken as the column name, so "T.col" and "[col]" both give
            // col.
            columns.push_back(end > begin ? m_t[end - 1].text : QStringView());
        });
        if (!isWord(u"VALUES"))
            return;
        ++m_i;
        // One or more rows of values, each naming the columns in order.
        while (isPunct(u'(')) {
            // Values are matched to columns by place, and values beyond the column list are
            // ignored. An INSERT without VALUES, such as INSERT … SELECT, stops at the check
            // above.
            eachListItem([&](size_t column, size_t begin, size_t end) {
                if (column < columns.size())
                    bindIfParam(begin, end, table, columns[column]);
            });
            if (!isPunct(u','))
                break;
            ++m_i;
        }
    }

    void readUpdate() {
        ++m_i;
        const QStringView table = qualifiedName();
        if (!isWord(u"SET"))
            return;
        ++m_i;
        while (more()) {
            // Each assignment runs to the next top-level ',' or to WHERE, FROM or OUTPUT. Only an
            // item ending in "name = ?" binds, and an "alias." before the name is dropped.
            const auto [begin, end] = item({u"WHERE", u"FROM", u"OUTPUT"});
            // "column = ?" or "alias.column = ?"
            if (end >= begin + 3 && m_t[end - 2].kind == Token::Punct && m_t[end - 2].text[0] == u'=' &&
                m_t[end - 3].kind == Token::Word)
                bindIfParam(end - 1, end, table, m_t[end - 3].text);
            if (!isPunct(u','))
                break;
            ++m_i;
        }
    }

    const std::vector<Token>& m_t;
    size_t m_i;
    size_t m_end;
    std::vector<Binding>& m_out;
};

std::vector<Binding> writtenColumns(QStringView sql) {
    const std::vector<Token> tokens = tokenize(sql);
    std::vector<Binding> out;
    size_t begin = 0;
    // Reaching tokens.size() acts as a final ';', so the last statement is read even without one;
    // parameter numbers keep counting across statements.
    for (size_t i = 0; i <= tokens.size(); ++i) {
        if (i == tokens.size() || (tokens[i].kind == Token::Punct && tokens[i].text[0] == u';')) {
            StatementReader(tokens, begin, i, out).read();
            begin = i + 1;
        }
    }
    return out;
}

} // namespace

// A high surrogate followed by a low one is a valid pair and is skipped whole. Any other surrogate
// is lone, such as a low surrogate with no high one before it, or a high one at the end; -1 means
// there is none.
qsizetype loneSurrogateAt(QStringView text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return i;
    }
    return -1;
}

bool hasLoneSurrogate(QStringView text) {
    return loneSurrogateAt(text) >= 0;
}

QString withoutLoneSurrogates(QStringView text) {
    QString out;
    qsizetype start = 0;
    // Each lone surrogate is dropped and the search resumes just after it, so the text around it
    // is kept unchanged.
    for (qsizetype at = loneSurrogateAt(text); at >= 0; at = loneSurrogateAt(text, start)) {
        out += text.mid(start, at - start);
        start = at + 1;
    }
    out += text.mid(start);
    return out;
}

int declaredLength(QStringView table, QStringView column) {
    // Both names are lowercased for the lookup; an unknown table or column gives 0, which
    // textRefusal treats as having no limit.
    const auto t = textColumns().constFind(table.toString().toLower());
    return t == textColumns().cend() ? 0 : t->value(column.toString().toLower(), 0);
}

namespace {

// Why the text cannot be stored in that column, in the user's words; nothing when it can.
std::optional<QString> textRefusal(QStringView table, QStringView column, const QString& text) {
    // A lone surrogate is refused before the length is looked at.
    if (hasLoneSurrogate(text))
        return QStringLiteral("“%1”中有残缺的字符，无法保存；请删去它后重新输入。").arg(labelOf(column));
    // The server's nvarchar(n) holds n UTF-16 code units whatever the collation: a character beyond the basic
    // plane (an emoji, a rare ideograph) takes two. QString counts the same units, so this one comparison refuses
    // on SQLite exactly what the server would refuse with its truncation error.
    const int length = declaredLength(table, column);
    // With a declared length of 10, nine characters plus one emoji count 11 and are refused.
    if (length > 0 && text.size() > length)
        return QStringLiteral("“%1”最多能保存%2个字符，现有%3个（表情符号等少数字符每个占两个），请缩短后再保存。")
            .arg(labelOf(column))
            .arg(length)
            .arg(text.size());
    return std::nullopt;
}

} // namespace

void checkWrittenTexts(const QString& sql, const QVariantList& params) {
    // A cheap test that skips statements that cannot write; a statement that only mentions the
    // word still gets the full reading.
    if (!sql.contains(QStringLiteral("insert"), Qt::CaseInsensitive) &&
        !sql.contains(QStringLiteral("update"), Qt::CaseInsensitive))
        return;
    for (const Binding& b : writtenColumns(sql)) {
        // A '?' that has no value in params is skipped.
        if (b.param >= params.size())
            continue;
        const QVariant& value = params.at(b.param);
        // Only non-null strings are checked; numbers, dates and nulls pass untouched.
        if (value.isNull() || value.metaType().id() != QMetaType::QString)
            continue;
        // The first refused value throws, so the values after it are not checked.
        if (auto refusal = textRefusal(b.table, b.column, value.toString()))
            throw DbError(kTextRefused, *refusal);
    }
}

} // namespace db
