#pragma once

#include "db/select_list.h"
#include "party.h"
#include "record_tables.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <initializer_list>

class QSqlQuery;

namespace ledger {

// What a statement over records may select, each read back by the same name. The names of coded columns come
// from the tables the codes name (NULL when nothing matches); a field the table lacks reads as NULL.
enum class RecordField {
    Key,
    Party,        // 名称 as stored
    PartyKey,     // the party as the join compares it: the text key of its own table where joined, else 名称
    PartyName,    // the name in the party's own table, or 名称 where that is the name
    PartyLeft,    // 1 when the party has left (employees), else 0
    Item,         // the item's 名称
    ItemCode,     // 项目 as stored
    ItemCategory, // the item's 顶级类别
    Amount,
    Date,
    Summary,
    InvoiceType, // its 名称
    InvoiceTypeCode,
    InvoiceNo,
    Method, // its 名称
    MethodCode,
    BillNo,
    Person, // the collector's or payer's 姓名
    PersonCode,
    PersonLeft, // 1 when the collector or payer has left, else 0
    Remark,
    Office,     // 管理处 as stored
    OfficeName, // its GYD_Name, where the office is joined
    FromAdvance,
    Count
};

// A statement over one kind of record, under the alias R, with the tables its codes name joined for their names:
// X the item, K the invoice type, F the method, E the collector or payer; where asked, P the party's own table and
// G the office. The ledgers' listings and the detail reports are built with it.
class RecordQuery {
public:
    explicit RecordQuery(RecordKind kind);

    const RecordTable& table() const { return m_table; }
    // A column of the record, "R.名称".
    static QString column(const QString& name);
    // The joined item's code and 顶级类别, which filters on items compare.
    static QString itemCode() { return QStringLiteral("X.代号"); }
    static QString itemCategory() { return QStringLiteral("X.顶级类别"); }

    // Joins the party kind's own table on each record's 名称, or to the one party whose key is bound.
    void joinPartyOnName(PartyKind kind);
    void joinParty(const Party& party);
    // Joins the office for its name.
    void joinOffice();
    // Adds fields to the select list; after the joins, which decide what a field reads.
    void select(std::initializer_list<RecordField> fields);

    // The live records of one party type dated from one day up to another, not included; the statement binds the
    // party type and the two days (liveValues) in that order where this stands.
    QString live() const;
    static QVariantList liveValues(const QString& partyType, const QDate& first, const QDate& end);
    // "SELECT … FROM … WHERE where".
    QString sql(const QString& where) const;
    // " ORDER BY …" over the fields as they are selected, to follow the WHERE clause.
    QString orderBy(std::initializer_list<RecordField> fields) const;
    // What the joins bind; they stand before the WHERE clause's values.
    const QVariantList& joinValues() const { return m_joinValues; }
    QVariant value(const QSqlQuery& query, RecordField field) const { return m_select.value(query, field); }

private:
    QString expression(RecordField field) const;

    const RecordTable& m_table;
    // The rules of the party whose own table is joined as P; null while none is.
    const PartyKindRules* m_joined = nullptr;
    QString m_partyJoin;
    QVariantList m_joinValues;
    bool m_office = false;
    db::SelectList<RecordField> m_select;
};

} // namespace ledger
