#pragma once

namespace db {

// Characters the server's text columns hold (sql/mssql/client_tables.sql); the boxes that fill them take no more.
constexpr int kCodeLength = 8;         // 代号 of items, invoice types and payment methods
constexpr int kNameLength = 100;       // 名称 of items, invoice types, payment methods and records
constexpr int kSummaryLength = 500;    // 摘要 of records
constexpr int kInvoiceNoLength = 50;   // 开票号
constexpr int kBillNoLength = 50;      // 票据号
constexpr int kRemarkLength = 500;     // 备注 of records and code tables
constexpr int kTopCategoryLength = 10; // 顶级类别 of items

} // namespace db
