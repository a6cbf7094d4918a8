// The employee statistics on a large staff: employees in 40 departments, 40 money records per employee, every
// employee, item and kind ticked. At each size (2,000 and 8,000 employees unless told) the window's run, in a child
// process per run, with its time, its peak memory and bytes per report row, beside a bare fetch of the same
// statements (see window_runs.h); then the same with 显示已离职员工 ticked, over one employee in twenty more who has
// left, with a post and 200 records on average: records without invoice or bill numbers, taken by five cashiers
// still in service, so that the report names almost no collector and few texts of its own. With --compare, at the
// first size in this process, the run beside the listings replayed one statement per employee and kind on the same
// data, and a check that both give the same grid.
#include "db/clock.h"
#include "db/login_identity.h"
#include "platform/tree_view.h"
#include "report_bench_support.h"
#include "reports/employee_detail_form.h"
#include "window_runs.h"

#include <QDateEdit>

namespace {

void generate(int employees) {
    // Set-based: every table is filled by one statement over a counter. One employee in twenty more has left and
    // appears only as a collector; as many again have left and kept their posts, each with copies of the records
    // of five of the first quarter of the staff.
    db::runScriptText(QStringLiteral(R"(
INSERT INTO DSDF开票类型New (代号, 名称) VALUES ('K1', '普通发票');
INSERT INTO DSDF收款方式New (代号, 名称) VALUES ('F1', '现金');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)
INSERT INTO DSDF项目类别 (代号, 名称, 上级代号, 级别, 顶级类别)
SELECT printf('I%02d', i), '项目' || i, CASE i % 3 WHEN 0 THEN 'XMLX001' WHEN 1 THEN 'XMLX002' ELSE 'XMLX003' END, 1,
       CASE i % 3 WHEN 0 THEN '收入' WHEN 1 THEN '代收代付' ELSE '支出' END FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
INSERT INTO 职能部门new (职能部门编号, 职能部门名称) SELECT printf('B%02d', i), '部门' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 5 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
INSERT INTO 上级部门new (职能部门编号, 上级部门编号) SELECT printf('B%02d', i), printf('B%02d', (i - 1) % 4 + 1) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 * 21 / 20)
INSERT INTO 员工档案 (工号, 姓名, 离职日期)
SELECT printf('S%05d', i), '员工' || i, CASE WHEN i > %1 THEN '2023-06-30' END FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)
INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号)
SELECT printf('P%05d', i), '岗位', printf('B%02d', (i - 1) % 40 + 1), printf('S%05d', i) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 * 24)
INSERT INTO DSDF收款记录New (名称, 对象类型, 项目, 收款日期, 金额, 摘要, 开票类型, 开票号, 收款方式, 票据号, 收款人, sc, 管理处)
SELECT printf('S%05d', (i * 7919) % %1 + 1), '员工', printf('I%02d', i % 30 + 1), date('2024-01-01', '+' || (i % 366) || ' days'),
       (i * 7717) % 2000000 - 100000, '摘要' || (i % 97), 'K1', 'FP' || i, 'F1', 'PJ' || i, printf('S%05d', (i * 31) % (%1 * 21 / 20) + 1),
       CASE WHEN i % 53 = 0 THEN 1 ELSE 0 END, printf('%02d', i % 10) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 * 8)
INSERT INTO DSDF预收记录 (名称, 对象类型, 收款日期, 金额, 摘要, 收款方式, 收款人, sc, 管理处)
SELECT printf('S%05d', (i * 104729) % %1 + 1), '员工', date('2024-01-01', '+' || (i % 366) || ' days'),
       (i * 7717) % 3000000, '预收' || (i % 13), 'F1', printf('S%05d', (i * 37) % (%1 * 21 / 20) + 1),
       CASE WHEN i % 61 = 0 THEN 1 ELSE 0 END, printf('%02d', i % 10) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 * 795 / 100)
INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额, 摘要, 付款方式, 付款人, 预收支付, sc, 管理处)
SELECT printf('S%05d', (i * 1299709) % %1 + 1), '员工', printf('I%02d', i % 30 + 1), date('2024-01-01', '+' || (i % 366) || ' days'),
       (i * 3571) % 500000, '付款' || (i % 7), 'F1', printf('S%05d', (i * 41) % (%1 * 21 / 20) + 1), CASE WHEN i % 4 = 0 THEN 1 ELSE 0 END,
       CASE WHEN i % 59 = 0 THEN 1 ELSE 0 END, printf('%02d', i % 10) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)
INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额, 预收支付, sc, 管理处)
SELECT '统一付款', '员工', printf('I%02d', i % 30 + 1), date('2024-01-01', '+' || (i % 366) || ' days'), i * 1000, 0, 0,
       printf('%02d', i % 10) FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 / 20)
INSERT INTO 员工档案 (工号, 姓名, 离职日期) SELECT printf('S%05d', %1 * 21 / 20 + i), '离职员工' || i, '2023-06-30' FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1 / 20)
INSERT INTO 岗位信息new (岗位代号, 岗位名称, 职能部门代号, 工号)
SELECT printf('P%05d', %1 + i), '岗位', printf('B%02d', (i - 1) % 40 + 1), printf('S%05d', %1 * 21 / 20 + i) FROM n;
INSERT INTO DSDF收款记录New (名称, 对象类型, 项目, 收款日期, 金额, 摘要, 开票类型, 收款方式, 收款人, sc, 管理处)
SELECT printf('S%05d', %1 * 21 / 20 + (CAST(substr(名称, 2) AS INTEGER) - 1) % (%1 / 20) + 1), 对象类型, 项目, 收款日期,
       金额, 摘要, 开票类型, 收款方式, printf('S%05d', SK_ID % 5 + 1), sc, 管理处
FROM DSDF收款记录New WHERE 名称 LIKE 'S%' AND CAST(substr(名称, 2) AS INTEGER) <= %1 / 4;
INSERT INTO DSDF预收记录 (名称, 对象类型, 收款日期, 金额, 摘要, 收款方式, 收款人, sc, 管理处)
SELECT printf('S%05d', %1 * 21 / 20 + (CAST(substr(名称, 2) AS INTEGER) - 1) % (%1 / 20) + 1), 对象类型, 收款日期, 金额,
       摘要, 收款方式, printf('S%05d', YS_ID % 5 + 1), sc, 管理处
FROM DSDF预收记录 WHERE 名称 LIKE 'S%' AND CAST(substr(名称, 2) AS INTEGER) <= %1 / 4;
INSERT INTO DSDF付款记录New (名称, 对象类型, 项目, 付款日期, 金额, 摘要, 付款方式, 付款人, 预收支付, sc, 管理处)
SELECT printf('S%05d', %1 * 21 / 20 + (CAST(substr(名称, 2) AS INTEGER) - 1) % (%1 / 20) + 1), 对象类型, 项目, 付款日期,
       金额, 摘要, 付款方式, printf('S%05d', FK_ID % 5 + 1), 预收支付, sc, 管理处
FROM DSDF付款记录New WHERE 名称 LIKE 'S%' AND CAST(substr(名称, 2) AS INTEGER) <= %1 / 4;
)")
                          .arg(employees));
}

QString describe(int employees) {
    return bench::countText(employees) + QStringLiteral(" employees and ") + bench::countText(employees / 20) +
           QStringLiteral(" who have left, ") + bench::countText(qint64(employees) * 50) + QStringLiteral(" records");
}

// The window with every employee (in service, or who have left), item and kind ticked over the year.
std::unique_ptr<reports::EmployeeDetailForm> openWindow(bool leavers = false) {
    db::setFixedNow(QDateTime(QDate(2024, 12, 31), QTime(10, 0)));
    auto form = std::make_unique<reports::EmployeeDetailForm>();
    form->resize(1400, 860);
    form->show();
    if (leavers)
        form->Check1->click();
    reports::setEveryNodeChecked(form->TreeView1, true);
    bench::tickWholeYear(*form);
    return form;
}

int compare(QApplication& app, int runs) {
    bench::traceStatements();
    const auto owned = openWindow();
    reports::EmployeeDetailForm& form = *owned;
    app.processEvents();
    return bench::compareWithReferences(
        app, runs, form, reports::PartyKind::Employee, false,
        [&](bench::PerPartyListings& listings) {
            for (QTreeWidgetItem* node : form.TreeView1->nodesInOrder()) {
                const QString key = platform::TreeView::keyOf(node);
                const qsizetype hash = key.indexOf(u'#');
                if (hash < 0)
                    continue;
                for (reports::Kind k : bench::kFiveKinds)
                    listings.list(k, key.mid(hash + 1), QString());
            }
        },
        [&] {
            return reports::employeeUnifiedSum(reports::checkedItemCodes(form.TreeView2), form.DTPicker1->date(),
                                               form.DTPicker2->date());
        });
}

} // namespace

int main(int argc, char** argv) {
    return bench::runStatisticsBench(
        argc, argv,
        {{2000, 8000},
         describe,
         generate,
         [](int) { return bench::windowOf(openWindow()); },
         compare,
         {{QStringLiteral("已离职 (显示已离职员工 ticked)"), [](int) { return bench::windowOf(openWindow(true)); }}}});
}
