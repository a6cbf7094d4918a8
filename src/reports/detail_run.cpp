#include "detail_run.h"

#include "db/money_record.h"
#include "report_sql.h"

namespace reports {

namespace {

// 名称 as the engines compare it with a code: without letter case and trailing blanks.
QString folded(const QString& name) {
    return trimmedRight(name).toCaseFolded();
}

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
    t.records = fetchRecords(which, f);
    for (int i = 0; i < t.records.size(); ++i)
        t.byParty[folded(t.records[i].party)].append(i);
    t.fetched = true;
    return t;
}

bool DetailRun::keeps(Kind kind, const DetailRecord& r) const {
    // Four of the employee kinds list only employees of the chosen employment state.
    if (m_settings.party == PartyKind::Employee && kind != Kind::NetIncome && r.partyLeft != m_settings.leavers)
        return false;
    switch (kind) {
    case Kind::NetIncome:
    case Kind::OtherIncome:
        return trimmedRight(r.category) == db::kRootIncome;
    case Kind::Collections:
    case Kind::Payouts:
        return trimmedRight(r.category) == db::kRootCollect;
    case Kind::AdvancePayouts:
        return r.advancePaid;
    case Kind::AdvanceReceipts:
    case Kind::OtherExpense:
        break;
    }
    return true;
}

void DetailRun::append(QStringList cells) {
    cells[detailColumn(DetailColumn::Number)] = QString::number(m_rows.size() + 1);
    m_rows.append(std::move(cells));
}

void DetailRun::listBlock(Kind kind, const QVector<int>& indexes, const Table& t, const QString& displayName) {
    const QString label = kindLabel(kind);
    const bool employee = m_settings.party == PartyKind::Employee;
    db::Money blockTotal;
    for (int i : indexes) {
        const DetailRecord& r = t.records[i];
        if (!keeps(kind, r))
            continue;
        const db::Money amount = r.amount.value_or(db::Money());
        // The collectors of four employee kinds are named only when they are in the chosen state too.
        const bool collectorShown = !employee || kind == Kind::NetIncome || r.collectorLeft == m_settings.leavers;
        append({QString(), label, m_settings.party == PartyKind::Owner ? displayName : r.partyName,
                kind == Kind::AdvanceReceipts ? QStringLiteral("预收") : r.item, amount.toString(), r.day, r.summary,
                r.invoiceType, r.invoiceNo, r.method, r.billNo, collectorShown ? r.collector : QString(), r.remark});
        blockTotal += amount;
        m_total += amount;
    }
    if (!blockTotal.isZero()) {
        QStringList cells(kDetailColumns);
        cells[detailColumn(DetailColumn::Name)] = QStringLiteral("合计");
        cells[detailColumn(DetailColumn::Amount)] = blockTotal.toString();
        append(std::move(cells));
        m_subtotals.append(int(m_rows.size()));
    }
}

void DetailRun::listParty(const QString& id, const QString& displayName) {
    const QString key = folded(id);
    for (Kind k : std::as_const(m_settings.kinds)) {
        const Table& t = table(tableOf(k));
        listBlock(k, t.byParty.value(key), t, displayName);
    }
}

void DetailRun::listOffices() {
    for (Kind k : std::as_const(m_settings.kinds)) {
        const Table& t = table(tableOf(k));
        QVector<int> all(t.records.size());
        for (int i = 0; i < all.size(); ++i)
            all[i] = i;
        listBlock(k, all, t, {});
    }
}

void DetailRun::addUnifiedPayments(db::Money sum) {
    if (sum.isZero())
        return;
    QStringList cells(kDetailColumns);
    cells[detailColumn(DetailColumn::Kind)] = kindLabel(Kind::Payouts);
    cells[detailColumn(DetailColumn::Name)] = QStringLiteral("统一付款");
    cells[detailColumn(DetailColumn::Amount)] = sum.toString();
    append(std::move(cells));
    m_total += sum;
}

void DetailRun::addTotal() {
    QStringList cells(kDetailColumns);
    cells[detailColumn(DetailColumn::Name)] = QStringLiteral("总计");
    cells[detailColumn(DetailColumn::Amount)] = m_total.toString();
    append(std::move(cells));
}

QVector<QStringList> DetailRun::takeRows() {
    return std::exchange(m_rows, {});
}

QList<QPair<int, int>> mergeRuns(const QVector<QStringList>& rows, int column, int firstGridRow) {
    QList<QPair<int, int>> runs;
    int start = 0;
    auto cell = [&](int i) { return column < rows[i].size() ? rows[i][column] : QString(); };
    for (int i = 1; i <= rows.size(); ++i) {
        if (i < rows.size() && !cell(i).isEmpty() && cell(i) == cell(start))
            continue;
        if (i - start >= 2 && !cell(start).isEmpty())
            runs.append({firstGridRow + start, i - start});
        start = i;
    }
    return runs;
}

} // namespace reports
