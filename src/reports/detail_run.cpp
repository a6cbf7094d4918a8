#include "detail_run.h"

#include "db/money_record.h"
#include "report_sql.h"

#include <algorithm>
#include <utility>

namespace reports {

namespace {

// 名称 as the engines compare it with a code: without letter case and trailing blanks.
QString folded(const QString& name) {
    return trimmedRight(name).toCaseFolded();
}

// What the listing asks of a record, kept beside its row.
enum : quint8 {
    kIncome = 1,         // of a 收入 item
    kCollect = 2,        // of a 代收代付 item
    kAdvancePaid = 4,    // a payout drawn from the advance
    kPartyLeft = 8,      // the employee has left
    kCollectorLeft = 16, // the collector or payer has left
    kListed = 32,        // its row is in the report already
};

const QString kNoText;
const QString kAdvanceItem = QStringLiteral("预收");

RecordKind tableOf(Kind kind) {
    switch (kind) {
    case Kind::NetIncome:
    case Kind::Collections:
    case Kind::OtherIncome:
        return RecordKind::Receipt;
    case Kind::AdvanceReceipts:
        return RecordKind::Advance;
    case Kind::Payouts:
    case Kind::AdvancePayouts:
    case Kind::OtherExpense:
        break;
    }
    return RecordKind::Payment;
}

} // namespace

QString kindLabel(Kind kind) {
    switch (kind) {
    case Kind::NetIncome:
        return QStringLiteral("纯收入");
    case Kind::Collections:
        return QStringLiteral("代收");
    case Kind::AdvanceReceipts:
        return QStringLiteral("预收");
    case Kind::Payouts:
        return QStringLiteral("代付");
    case Kind::AdvancePayouts:
        return QStringLiteral("预付");
    case Kind::OtherIncome:
        return QStringLiteral("收入");
    case Kind::OtherExpense:
        break;
    }
    return QStringLiteral("支出");
}

DetailRun::DetailRun(RunSettings settings) : m_settings(std::move(settings)) {}

DetailRun::Table& DetailRun::table(RecordKind which) {
    Table& t = m_tables[int(which)];
    if (t.fetched)
        return t;
    RecordFilter f;
    f.party = m_settings.party;
    f.parties = m_settings.parties;
    f.items = m_settings.items;
    f.first = m_settings.first;
    f.last = m_settings.last;
    f.parameterLimit = m_settings.parameterLimit;
    for (Kind k : std::as_const(m_settings.kinds)) {
        if (tableOf(k) != which)
            continue;
        switch (k) {
        case Kind::NetIncome:
        case Kind::OtherIncome:
            f.categories << db::kRootIncome;
            break;
        case Kind::Collections:
        case Kind::Payouts:
            f.categories << db::kRootCollect;
            break;
        case Kind::AdvancePayouts:
            f.advancePaid = true;
            break;
        case Kind::OtherExpense:
            f.anyCategory = true;
            break;
        case Kind::AdvanceReceipts:
            break;
        }
    }
    // The rows come party by party, each party's by key, so a party's rows are a range of the cells; where a long
    // list took several statements, or the engine tells apart names the report takes for one, a party has more.
    const bool byParty = m_settings.party != PartyKind::Other;
    QString party; // 名称 of the open range
    Range open;
    auto close = [&] {
        if (open.count == 0)
            return;
        if (byParty)
            t.byParty[folded(party)].append(open);
        else
            t.all.append(open);
    };
    fetchRecords(which, f, [&](const DetailRecord& r) {
        const int row = addRecord(which, r);
        if (open.count > 0 && r.key > m_keys[row - 1] && (!byParty || r.party == party)) {
            ++open.count;
            return;
        }
        close();
        party = r.party;
        open = {row, 1};
    });
    close();
    t.fetched = true;
    return t;
}

int DetailRun::addRecord(RecordKind which, const DetailRecord& r) {
    using platform::CellValue;
    const db::Money amount = r.amount.value_or(db::Money());
    // An owner's name, the type and the row's number are the listing's to write.
    const QString& name = m_settings.party == PartyKind::Owner ? kNoText : r.partyName;
    const QString& item = which == RecordKind::Advance ? kAdvanceItem : r.item;
    const int row = m_rows.appendRow({{},
                                      {},
                                      name,
                                      item,
                                      CellValue::number(amount.cents(), 2),
                                      r.day,
                                      r.summary,
                                      r.invoiceType,
                                      r.invoiceNo,
                                      r.method,
                                      r.billNo,
                                      r.collector,
                                      r.remark});
    quint8 flags = 0;
    const QString category = trimmedRight(r.category);
    if (category == db::kRootIncome)
        flags |= kIncome;
    else if (category == db::kRootCollect)
        flags |= kCollect;
    if (r.advancePaid)
        flags |= kAdvancePaid;
    if (r.partyLeft)
        flags |= kPartyLeft;
    if (r.collectorLeft)
        flags |= kCollectorLeft;
    noteRow(r.key, amount.units(), flags);
    return row;
}

void DetailRun::noteRow(qint64 key, qint64 amount, quint8 flags) {
    m_keys.append(key);
    m_amounts.append(amount);
    m_flags.append(flags);
}

QList<int> DetailRun::rowsByKey(const QList<Range>& ranges) const {
    QList<int> rows;
    for (const Range& r : ranges) {
        for (int i = 0; i < r.count; ++i)
            rows.append(r.first + i);
    }
    if (ranges.size() > 1) {
        // A record two statements both found (names the engine holds equal in different chunks) shows once, as
        // from one statement.
        auto byKey = [this](int a, int b) { return m_keys[a] < m_keys[b]; };
        auto sameKey = [this](int a, int b) { return m_keys[a] == m_keys[b]; };
        std::sort(rows.begin(), rows.end(), byKey);
        rows.erase(std::unique(rows.begin(), rows.end(), sameKey), rows.end());
    }
    return rows;
}

bool DetailRun::keeps(Kind kind, int row) const {
    const quint8 flags = m_flags[row];
    // Four of the employee kinds list only employees of the chosen employment state.
    if (m_settings.party == PartyKind::Employee && kind != Kind::NetIncome &&
        bool(flags & kPartyLeft) != m_settings.leavers)
        return false;
    switch (kind) {
    case Kind::NetIncome:
    case Kind::OtherIncome:
        return flags & kIncome;
    case Kind::Collections:
    case Kind::Payouts:
        return flags & kCollect;
    case Kind::AdvancePayouts:
        return flags & kAdvancePaid;
    case Kind::AdvanceReceipts:
    case Kind::OtherExpense:
        break;
    }
    return true;
}

void DetailRun::appendListed(std::initializer_list<platform::CellValue> cells) {
    const int row = m_rows.appendRow(cells);
    m_rows.set(row, detailColumn(DetailColumn::Number), platform::CellValue::number(m_order.size() + 1));
    m_order.append(row);
    noteRow(0, 0, 0);
}

void DetailRun::listBlock(Kind kind, const QList<int>& rows, const QString& displayName) {
    using platform::CellValue;
    const QString label = kindLabel(kind);
    const bool owner = m_settings.party == PartyKind::Owner;
    const bool employee = m_settings.party == PartyKind::Employee;
    db::Money blockTotal;
    for (int source : rows) {
        if (!keeps(kind, source))
            continue;
        // A record listed before (a payout drawn from the advance that is also a collect-and-pay payout, an
        // employee listed twice) shows again from a copy of its row, which carries its own number and type.
        int row = source;
        if (m_flags[source] & kListed) {
            row = m_rows.appendCopy(source);
            noteRow(0, 0, 0);
        } else {
            m_flags[source] |= kListed;
        }
        m_rows.set(row, detailColumn(DetailColumn::Number), CellValue::number(m_order.size() + 1));
        m_rows.set(row, detailColumn(DetailColumn::Kind), label);
        if (owner)
            m_rows.set(row, detailColumn(DetailColumn::Name), displayName);
        // The collectors of four employee kinds are named only when they are in the chosen state too. A record
        // listed under two kinds is never under 纯收入 and another, so no copy needs a collector taken out before.
        if (employee && kind != Kind::NetIncome && bool(m_flags[source] & kCollectorLeft) != m_settings.leavers)
            m_rows.set(row, detailColumn(DetailColumn::Collector), CellValue());
        m_order.append(row);
        const db::Money amount = db::Money::fromUnits(m_amounts[source]);
        blockTotal += amount;
        m_total += amount;
    }
    if (!blockTotal.isZero()) {
        appendListed({{}, {}, QStringLiteral("合计"), {}, CellValue::number(blockTotal.cents(), 2)});
        m_subtotals.append(int(m_order.size()));
    }
}

void DetailRun::listParty(const QString& id, const QString& displayName) {
    const QString key = folded(id);
    for (Kind k : std::as_const(m_settings.kinds)) {
        const Table& t = table(tableOf(k));
        listBlock(k, rowsByKey(t.byParty.value(key)), displayName);
    }
}

void DetailRun::listOffices() {
    for (Kind k : std::as_const(m_settings.kinds)) {
        const Table& t = table(tableOf(k));
        listBlock(k, rowsByKey(t.all), {});
    }
}

void DetailRun::addUnifiedPayments(db::Money sum) {
    if (sum.isZero())
        return;
    appendListed(
        {{}, kindLabel(Kind::Payouts), QStringLiteral("统一付款"), {}, platform::CellValue::number(sum.cents(), 2)});
    m_total += sum;
}

void DetailRun::addTotal() {
    appendListed({{}, {}, QStringLiteral("总计"), {}, platform::CellValue::number(m_total.cents(), 2)});
}

platform::CellTable DetailRun::takeRows() {
    m_rows.squeeze();
    m_rows.reorderRows(m_order);
    m_order = {};
    m_keys = {};
    m_amounts = {};
    m_flags = {};
    for (Table& t : m_tables)
        t = {};
    return std::exchange(m_rows, platform::CellTable(kDetailColumns));
}

} // namespace reports
