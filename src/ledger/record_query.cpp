/*
 * Builds the SQL text of a SELECT over one record kind. The record table is aliased R, and lookup
 * joins supply the item, method, invoice type and person names; the party's own table (P) and the
 * office (G) are joined on request. expression turns each RecordField into SQL according to the
 * table's features and the joins made so far. select stores these expressions, so the joins must
 * come before it. live and liveValues give a WHERE fragment and its binds in matching order, and
 * the join's binds stand before them.
 */
#include "record_query.h"

#include "db/connection.h"

namespace ledger {

namespace {

// The expression for a field this table or these joins cannot supply.
const QString kNull = QStringLiteral("NULL");

// 1 when the day in `column` is set, else 0.
QString leftFlag(const QString& column) {
    // For example, for a column X.d this gives "CASE WHEN X.d IS NULL THEN 0 ELSE 1 END".
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END").arg(column);
}

} // namespace

RecordQuery::RecordQuery(RecordKind kind) : m_table(tableOf(kind)) {}

QString RecordQuery::column(const QString& name) {
    return QStringLiteral("R.") + name;
}

void RecordQuery::joinPartyOnName(PartyKind kind) {
    // The join text may be empty; m_joined then stays null, and the party fields fall back to
    // R.名称.
    m_partyJoin = partyJoinOnName(kind, QStringLiteral("R"), QStringLiteral("P"));
    m_joined = m_partyJoin.isEmpty() ? nullptr : &rulesOf(kind);
    // A join on names binds nothing, so any binds from an earlier joinParty are dropped.
    m_joinValues.clear();
}

void RecordQuery::joinParty(const Party& party) {
    // The key value is bound only when a join text was made.
    m_partyJoin = partyJoinByKey(party.kind, QStringLiteral("P"));
    m_joined = m_partyJoin.isEmpty() ? nullptr : &party.rules();
    m_joinValues.clear();
    if (m_joined)
        m_joinValues << partyKeyValue(party);
}

void RecordQuery::joinOffice() {
    m_office = true;
}

void RecordQuery::select(std::initializer_list<RecordField> fields) {
    // Each expression is fixed when it is added; a join made afterwards does not change fields
    // that were already selected.
    for (RecordField f : fields)
        m_select.add(f, expression(f));
}

QString RecordQuery::expression(RecordField field) const {
    const RecordTable& t = m_table;
    const PartyKindRules* party = m_joined;
    switch (field) {
    case RecordField::Key:
        return column(t.keyColumn);
    case RecordField::Party:
        return column(RecordColumns::party);
    case RecordField::PartyKey:
        // An owner's integer key would order the rows otherwise than the text the records hold.
        return party && !party->integerKey ? QStringLiteral("P.") + party->keyColumn : column(RecordColumns::party);
    case RecordField::PartyName:
        // Without P, the name is the 名称 stored on the record.
        return party ? QStringLiteral("P.") + party->nameColumn : column(RecordColumns::party);
    case RecordField::PartyLeft:
        // This is 0 when no party table is joined or the kind has no leave column.
        return party && !party->leftColumn.isEmpty() ? leftFlag(QStringLiteral("P.") + party->leftColumn)
                                                     : QStringLiteral("0");
    case RecordField::Item:
        // X is joined in sql only when the table has an item, so these fields read as NULL
        // otherwise.
        return t.hasItem ? QStringLiteral("X.名称") : kNull;
    case RecordField::ItemCode:
        return t.hasItem ? column(RecordColumns::item) : kNull;
    case RecordField::ItemCategory:
        return t.hasItem ? itemCategory() : kNull;
    case RecordField::Amount:
        return column(RecordColumns::amount);
    case RecordField::Date:
        return column(t.dateColumn);
    case RecordField::Summary:
        return column(RecordColumns::summary);
    case RecordField::InvoiceType:
        // K, F and E are always left-joined, so these names read as NULL when no code matches.
        return QStringLiteral("K.名称");
    case RecordField::InvoiceTypeCode:
        return QStringLiteral("K.代号");
    case RecordField::InvoiceNo:
        return column(RecordColumns::invoiceNo);
    case RecordField::Method:
        return QStringLiteral("F.名称");
    case RecordField::MethodCode:
        return QStringLiteral("F.代号");
    case RecordField::BillNo:
        return column(RecordColumns::billNo);
    case RecordField::Person:
        return QStringLiteral("E.姓名");
    case RecordField::PersonCode:
        return QStringLiteral("E.工号");
    case RecordField::PersonLeft:
        return leftFlag(QStringLiteral("E.离职日期"));
    case RecordField::Remark:
        return column(RecordColumns::remark);
    case RecordField::Office:
        return column(RecordColumns::office);
    case RecordField::OfficeName:
        // This needs joinOffice before select; otherwise it reads as NULL, while Office still
        // reads the stored code.
        return m_office ? QStringLiteral("G.GYD_Name") : kNull;
    case RecordField::FromAdvance:
        return t.fromAdvance ? column(RecordColumns::fromAdvance) : QStringLiteral("0");
    case RecordField::Count:
        // Count is not a selectable field; it falls through to NULL.
        break;
    }
    return kNull;
}

QString RecordQuery::live() const {
    const QString date = column(m_table.dateColumn);
    // The date column fills %3 twice, which gives "R.<type> = ? AND R.<deleted> = 0 AND R.<date>
    // >= ? AND R.<date> < ?", a range that excludes the end day.
    return QStringLiteral("%1 = ? AND %2 = 0 AND %3 >= ? AND %3 < ?")
        .arg(column(RecordColumns::partyType), column(RecordColumns::deleted), date);
}

QVariantList RecordQuery::liveValues(const QString& partyType, const QDate& first, const QDate& end) {
    const db::SqlDialect& d = db::dialect();
    // The days are converted by the current dialect, and the order matches the three placeholders
    // in live.
    return {partyType, d.dateValue(first), d.dateValue(end)};
}

QString RecordQuery::sql(const QString& where) const {
    const RecordTable& t = m_table;
    // m_partyJoin, empty when no party is joined, is appended right after the R alias.
    QString from = t.table + QStringLiteral(" R") + m_partyJoin;
    if (t.hasItem)
        from += QStringLiteral(" LEFT JOIN DSDF项目类别 X ON X.代号 = ") + column(RecordColumns::item);
    // Left joins keep records whose codes match nothing; their names read as NULL.
    from += QStringLiteral(" LEFT JOIN DSDF收款方式New F ON F.代号 = ") + column(t.methodColumn) +
            QStringLiteral(" LEFT JOIN DSDF开票类型New K ON K.代号 = ") + column(RecordColumns::invoiceType) +
            QStringLiteral(" LEFT JOIN 员工档案 E ON E.工号 = ") + column(t.personColumn);
    if (m_office)
        from += QStringLiteral(" LEFT JOIN 设置管理处 G ON G.GYD_DH = ") + column(RecordColumns::office);
    // The caller's where text is appended unchanged, e.g. live() followed by further conditions.
    return QStringLiteral("SELECT ") + m_select.text() + QStringLiteral(" FROM ") + from + QStringLiteral(" WHERE ") +
           where;
}

// The terms are rebuilt from the current joins, so they match the select list only if the joins
// have not changed since select.
QString RecordQuery::orderBy(std::initializer_list<RecordField> fields) const {
    QStringList terms;
    for (RecordField f : fields)
        terms << expression(f);
    return QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

} // namespace ledger
