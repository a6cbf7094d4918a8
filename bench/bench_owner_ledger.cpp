// The owner ledger on a large office: 5,000 owners in 200 buildings and 200,000 money records. Times opening
// the window and choosing the office, clicking an owner (three lists and the balance) and adding a receipt,
// and counts the statements each runs (SQLite's own statement trace).
#include "db/clock.h"
#include "db/connection.h"
#include "db/login_identity.h"
#include "ledger/advances_page.h"
#include "ledger/payments_page.h"
#include "ledger/receipts_page.h"
#include "ledger_bench.h"
#include "owner/ledger_window.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "statement_count.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

namespace {

using bench::g_statements;
using bench::traceStatements;

constexpr int kBuildings = 200;
constexpr int kRoomsPerBuilding = 25; // 5,000 rooms, one current owner each
constexpr int kRecords = 200000;
constexpr int kOwnerClicked = 4321;

void generate() {
    db::Transaction tx;
    db::runScriptText(QStringLiteral(
        "INSERT INTO 员工档案 (工号, 姓名) VALUES ('E001', '张会计');\n"
        "INSERT INTO 设置管理处 (GYD_DH, GYD_Name, 对应部门代号, 商用物业) VALUES ('01', '一区管理处', 'D1', 0);\n"
        "INSERT INTO 设置管理处 (GYD_DH, GYD_Name, 对应部门代号, 商用物业) VALUES ('02', '二区管理处', 'D1', 0);\n"
        "INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) VALUES ('I01', '物业费', 'XMLX001', 1, "
        "'收入');\n"
        "INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) VALUES ('D01', '水费', 'XMLX002', 1, "
        "'代收代付');\n"
        "INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别) VALUES ('X01', '维修费', 'XMLX003', 1, "
        "'支出');\n"
        "INSERT INTO DSDF开票类型New (代号, 名称) VALUES ('K1', '普通发票');\n"
        "INSERT INTO DSDF收款方式New (代号, 名称) VALUES ('F1', '现金');\n"));
    int owner = 0;
    for (int b = 1; b <= kBuildings; ++b) {
        db::exec(QStringLiteral("INSERT INTO 楼表 (L_ID, 管理处, 地址1, 字1) VALUES (?, '01', ?, '栋')"),
                 {b, QString::number(b)});
        for (int r = 1; r <= kRoomsPerBuilding; ++r) {
            const int room = b * 100 + r;
            db::exec(QStringLiteral("INSERT INTO 室表 (S_ID, L_ID, 室, 字) VALUES (?, ?, ?, '室')"),
                     {room, b, QString::number(r * 100 + 1)});
            ++owner;
            db::exec(QStringLiteral("INSERT INTO 业主表 (ZH_ID, S_ID, 姓名, 说明) VALUES (?, ?, ?, '新进户')"),
                     {owner, room, QStringLiteral("业主%1").arg(owner)});
        }
    }
    QRandomGenerator rng(7);
    const db::SqlDialect& d = db::dialect();
    for (int i = 0; i < kRecords; ++i) {
        // Every owner has records; the clicked one gets a few in the current month.
        const int who = i % 499 == 0 ? kOwnerClicked : int(rng.bounded(owner)) + 1;
        const QDate day = i % 499 == 0 ? QDate(2024, 3, 1 + i % 28) : QDate(2022, 1, 1).addDays(rng.bounded(820));
        const QVariant amount = d.moneyValue(db::Money::fromCents(rng.bounded(100000)));
        const QVariantList common = {QString::number(who), QStringLiteral("业主"), d.dateValue(day), amount};
        switch (i % 5) {
        case 0:
        case 1:
        case 2:
            db::exec(
                QStringLiteral("INSERT INTO DSDF收款记录New (名称, 对象类型, 收款日期, 金额, 项目, 收款方式, 开票类型, "
                               "收款人, 管理处, CzyDH) VALUES (?, ?, ?, ?, 'I01', 'F1', 'K1', 'E001', '01', 'E001')"),
                common);
            break;
        case 3:
            db::exec(QStringLiteral(
                         "INSERT INTO DSDF预收记录 (名称, 对象类型, 收款日期, 金额, 收款方式, 收款人, 管理处, CzyDH) "
                         "VALUES (?, ?, ?, ?, 'F1', 'E001', '01', 'E001')"),
                     common);
            break;
        default:
            db::exec(QStringLiteral(
                         "INSERT INTO DSDF付款记录New (名称, 对象类型, 付款日期, 金额, 项目, 预收支付, 管理处, CzyDH) "
                         "VALUES (?, ?, ?, ?, 'X01', 1, '01', 'E001')"),
                     common);
            break;
        }
    }
    tx.commit();
    db::exec(QStringLiteral("ANALYZE"));
}

void report(const char* what, qint64 ms, int statements) {
    std::printf("%-44s %7lld ms  %5d statements\n", what, static_cast<long long>(ms), statements);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    QFile(path).open(QIODevice::WriteOnly);
    if (auto err = db::openSqliteFile(path))
        qFatal("%s", qPrintable(*err));
    db::runScript(QStringLiteral(VELMORA_SQL_DIR "/sqlite/schema.sql"));
    QElapsedTimer timer;
    timer.start();
    generate();
    std::printf("generated %d owners, %d records in %lld ms\n", kBuildings * kRoomsPerBuilding, kRecords,
                static_cast<long long>(timer.elapsed()));

    db::LoginIdentity& who = db::loginIdentity();
    who.employeeNo = QStringLiteral("E001");
    who.employeeName = QStringLiteral("张会计");
    who.deptCode = QStringLiteral("D1");
    who.postCode = QStringLiteral("P1");
    db::setFixedNow(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
    platform::MessageRecorder messages;
    bench::traceStatements();

    g_statements = 0;
    timer.restart();
    owner::OwnerLedgerForm form;
    form.resize(1400, 860);
    form.show();
    app.processEvents();
    report("open the window", timer.elapsed(), g_statements);

    g_statements = 0;
    timer.restart();
    form.Combo1->setCurrentIndex(0);
    emit form.Combo1->activated(0);
    app.processEvents();
    report("choose the office (tree of 200 + 5,000 nodes)", timer.elapsed(), g_statements);

    // For comparison: the same rows read one statement per building, as the tree was first built.
    g_statements = 0;
    timer.restart();
    {
        int rows = 0;
        QSqlQuery b =
            db::exec(QStringLiteral("SELECT L_ID FROM 楼表 WHERE 管理处 = '01' ORDER BY LENGTH(地址1), 地址1"));
        QList<int> ids;
        while (b.next())
            ids << b.value(0).toInt();
        for (int id : ids) {
            QSqlQuery r =
                db::exec(QStringLiteral("SELECT S.室, S.字, S.S_ID, Z.ZH_ID, Z.姓名 FROM 室表 S LEFT JOIN 业主表 Z "
                                        "ON Z.S_ID = S.S_ID AND Z.说明 = '新进户' WHERE S.L_ID = ? "
                                        "ORDER BY LENGTH(S.室), S.室"),
                         {id});
            while (r.next())
                ++rows;
        }
        report("  (reading it per building instead, no tree)", timer.elapsed(), g_statements);
    }

    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItem* n : form.TreeView1->nodesInOrder()) {
        if (platform::TreeView::keyOf(n).endsWith(QStringLiteral("Z%1").arg(kOwnerClicked)))
            node = n;
    }
    if (!node)
        qFatal("owner node missing");
    g_statements = 0;
    timer.restart();
    emit form.TreeView1->nodeClicked(node);
    app.processEvents();
    report("click an owner (three lists + balance)", timer.elapsed(), g_statements);
    std::printf("  receipts %d, advances %d, payments %d rows; balance %s\n", form.receiptsPage()->grid()->rows() - 1,
                form.advancesPage()->grid()->rows() - 1, form.paymentsPage()->grid()->rows() - 1,
                qPrintable(form.Text6->text()));

    ledger::ReceiptsPage* p = form.receiptsPage();
    p->Command5->click();
    p->Command1->click();
    emit p->TreeView2->nodeClicked(p->TreeView2->node(QStringLiteral("$I01")));
    p->Text3->setText(QStringLiteral("123.45"));
    g_statements = 0;
    timer.restart();
    p->Command2->click();
    app.processEvents();
    report("add a receipt (save + balance)", timer.elapsed(), g_statements);
    std::printf("  last message: %s\n", qPrintable(messages.lastText()));
    db::closeConnection();
    return 0;
}
