// The owner statistics on a large office: owners in buildings of 25 rooms and 40 money records per owner, every
// owner, item and kind ticked over the whole year. At each size (5,000 and 20,000 owners unless told) the window's
// run, in a child process per run, with its time, its peak memory and bytes per report row, beside a bare fetch of
// the same statements (see window_runs.h). With --compare, at 5,000 owners in this process, the run beside the
// listings replayed one statement per owner and kind on the same data, and a check that both give the same grid.
#include "db/clock.h"
#include "db/login_identity.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "report_bench_support.h"
#include "reports/owner_detail_form.h"
#include "reports/report_trees.h"
#include "window_runs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>

namespace {

void generate(int owners) {
    db::runScriptText(QStringLiteral(R"(
INSERT INTO 员工档案 (工号, 姓名) VALUES ('E001', '张会计'), ('E002', '李出纳');
INSERT INTO 设置管理处 (GYD_DH, GYD_Name, 对应部门代号, 商用物业) VALUES ('01', '一区管理处', 'D1', 0);
INSERT INTO DSDF开票类型New (代号, 名称) VALUES ('K1', '普通发票');
INSERT INTO DSDF收款方式New (代号, 名称) VALUES ('F1', '现金');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别)
SELECT printf('I%02d', i), '项目' || i, CASE i % 3 WHEN 0 THEN 'XMLX001' WHEN 1 THEN 'XMLX002' ELSE 'XMLX003' END, 1,
       CASE i % 3 WHEN 0 THEN '收入' WHEN 1 THEN '代收代付' ELSE '支出' END FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 / 25)
INSERT INTO 楼表 (L_ID, 管理处, 地址1, 字1) SELECT i, '01', CAST(i AS TEXT), '栋' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO 室表 (S_ID, L_ID, 室, 字) SELECT i, (i - 1) / 25 + 1, CAST(((i - 1) % 25 + 1) * 100 + 1 AS TEXT), '室' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO 业主表 (ZH_ID, S_ID, 姓名, 说明) SELECT i, i, '业主' || i, '新进户' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 * 24)
INSERT INTO DSDF收款记录New (名称, 对象类型, 项目, 收款日期, 金额, 摘要, 开票类型, 开票号, 收款方式, 票据号, 收款人, 备注, sc, 管理处)
SELECT CAST((i * 7919) % %1 + 1 AS TEXT), '业主', printf('I%02d', i % 30 + 1), date('2024-01-01', '+' || (i % 366) || ' days'),
       (i * 7717) % 2000000 - 100000, '摘要' || (i % 97), 'K1', 'FP' || i, 'F1', 'PJ' || i, 'E00' || (i % 2 + 1), NULL,
       CASE WHEN i % 53 = 0 THEN 1 ELSE 0 END, '01' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 * 8)
INSERT INTO DSDF预收记录 (名称, 对象类型, 收款日期, 金额, 摘要, 收款方式, 收款人, sc, 管理处)
SELECT CAST((i * 104729) % %1 + 1 AS TEXT), '业主', date('2024-01-01', '+' || (i % 366) || ' days'),
       (i * 7717) % 3000000, '预收' || (i % 13), 'F1', 'E001', CASE WHEN i % 61 = 0 THEN 1 ELSE 0 END, '01' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 * 796 / 100)
INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额, 摘要, 付款方式, 付款人, 预收支付, sc, 管理处)
SELECT CAST((i * 1299709) % %1 + 1 AS TEXT), '业主', printf('I%02d', i % 30 + 1), date('2024-01-01', '+' || (i % 366) || ' days'),
       (i * 3571) % 500000, '付款' || (i % 7), 'F1', 'E002', CASE WHEN i % 4 = 0 THEN 1 ELSE 0 END,
       CASE WHEN i % 59 = 0 THEN 1 ELSE 0 END, '01' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额, 预收支付, sc, 管理处)
SELECT '统一付款', '业主', printf('I%02d', i % 30 + 1), date('2024-01-01', '+' || (i % 366) || ' days'), i * 1000, 0, 0, '01' FROM n;
)")
                          .arg(owners));
}

QString describe(int owners) {
    return bench::countText(owners) + QStringLiteral(" owners, ") + bench::countText(qint64(owners) * 40) +
           QStringLiteral(" records");
}

// The window on the office, every owner, item and kind ticked over the year.
std::unique_ptr<reports::OwnerDetailForm> openWindow() {
    db::LoginIdentity& who = db::loginIdentity();
    who.employeeNo = QStringLiteral("E001");
    who.deptCode = QStringLiteral("D1");
    who.postCode = QStringLiteral("P1");
    db::setFixedNow(QDateTime(QDate(2024, 12, 31), QTime(10, 0)));
    auto form = std::make_unique<reports::OwnerDetailForm>();
    form->resize(1400, 860);
    form->show();
    form->Combo1->setCurrentIndex(0);
    emit form->Combo1->activated(0);
    form->Check7->click();
    bench::tickWholeYear(*form);
    return form;
}

int compare(QApplication& app, int runs) {
    bench::traceStatements();
    const auto owned = openWindow();
    reports::OwnerDetailForm& form = *owned;
    app.processEvents();
    return bench::compareWithReferences(
        app, runs, form, reports::PartyKind::Owner, false,
        [&](bench::PerPartyListings& listings) {
            for (QTreeWidgetItem* node : form.TreeView1->nodesInOrder()) {
                const QString key = platform::TreeView::keyOf(node);
                const qsizetype z = key.indexOf(u'Z');
                if (z < 0 || z + 1 == key.size())
                    continue;
                const QString name = node->parent()->text(0) + u' ' + node->text(0);
                for (reports::Kind k : bench::kFiveKinds)
                    listings.list(k, key.mid(z + 1), name);
            }
        },
        [&] {
            return reports::ownerUnifiedSum(QStringLiteral("01"), reports::checkedItemCodes(form.TreeView2),
                                            form.DTPicker1->date(), form.DTPicker2->date());
        });
}

} // namespace

int main(int argc, char** argv) {
    return bench::runStatisticsBench(
        argc, argv, {{5000, 20000}, describe, generate, [](int) { return bench::windowOf(openWindow()); }, compare});
}
