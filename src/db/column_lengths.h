#pragma once

namespace db {

// Characters the server's text columns hold (sql/mssql/client_tables.sql); the boxes that fill them take no more.
// Each name has one length in every client table; text_rule.cpp checks what is written against them.
constexpr int kCodeLength = 8;         // 代号 of items, invoice types and payment methods, and the codes naming them
constexpr int kNameLength = 100;       // 名称 of items, invoice types, payment methods and records
constexpr int kSummaryLength = 500;    // 摘要 of records
constexpr int kInvoiceNoLength = 50;   // 开票号
constexpr int kBillNoLength = 50;      // 票据号
constexpr int kRemarkLength = 500;     // 备注 of records and code tables
constexpr int kTopCategoryLength = 10; // 顶级类别 of items
constexpr int kPartyTypeLength = 10;   // 对象类型 of records
constexpr int kPersonLength = 50;      // 收款人 / 付款人 of records: an employee's 工号
constexpr int kOperatorLength = 50;    // CzyDH: the 工号 of whoever wrote the row
constexpr int kOfficeLength = 50;      // 管理处 of records

} // namespace db
