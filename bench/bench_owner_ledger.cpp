// The owner ledger on a large office: 5,000 owners in 200 buildings and 200,000 money records unless told, generated
// by set-based statements. Times opening the window, choosing the office, clicking a typical owner (a few records a
// month) and the busiest one (every 499th record), and adding a receipt: min and median over several runs, with the
// statements one run takes (SQLite's own statement trace). Reading the office's tree in one statement, as the window
// does, is set beside reading the same rows one statement per building.
//   [--owners 20000] [--records 800000]  another size (25 rooms a building);
//   [--keep FILE]                        the generated database kept in FILE, or taken from it when it is there;
//   [--before PROGRAM] [--rounds 5]      the clicks in children instead, this build and PROGRAM (the same benchmark
//                                        built from the code before a change) in turn on one database, with what
//                                        the idle window holds and a digest of the three lists each build showed.
#include "child_runs.h"
#include "db/clock.h"
#include "db/login_identity.h"
#include "ledger/advances_page.h"
#include "ledger/payments_page.h"
#include "ledger/receipts_page.h"
#include "ledger_bench.h"
#include "owner/ledger_window.h"
#include "owner/tree_store.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kRoomsPerBuilding = 25; // one current owner a room
constexpr int kRuns = 7;
constexpr int kBusyOwner = 4321; // every 499th record, all in the benchmark's month (2024-03)
constexpr int kTypicalOwner = 1234;

struct Size {
    int owners = 5000;
    int records = 200000;
    int buildings() const { return owners / kRoomsPerBuilding; }
};

void generate(const Size& size) {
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
    auto upTo = [](int n) {
        return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(n);
    };
    db::exec(upTo(size.buildings()) +
             QStringLiteral("INSERT INTO 楼表 (L_ID, 管理处, 地址1, 字1) SELECT i, '01', i, '栋' FROM n"));
    db::exec(upTo(size.owners) + QStringLiteral("INSERT INTO 室表 (S_ID, L_ID, 室, 字) SELECT i, (i - 1) / %1 + 1, "
                                                "((i - 1) % %1 + 1) * 100 + 1, '室' FROM n")
                                     .arg(kRoomsPerBuilding));
    db::exec(upTo(size.owners) + QStringLiteral("INSERT INTO 业主表 (ZH_ID, S_ID, 姓名, 说明) "
                                                "SELECT i, i, '业主' || i, '新进户' FROM n"));
    // Record i goes to the busy owner when i is a multiple of 499 (dated in 2024-03), otherwise to an owner
    // spread by a multiplier over all owners, on a day spread over 2022-01 to 2024-03. Of each owner's records in
    // turn, every fifth is an advance and every fifth a payment, the rest receipts.
    const QString records =
        upTo(size.records) +
        QStringLiteral(", r(who, day, amount, kind) AS (SELECT CASE WHEN i % 499 = 0 THEN %1 ELSE (i * 7919) % %2 + 1 "
                       "END, CASE WHEN i % 499 = 0 THEN date('2024-03-01', '+' || (i % 28) || ' days') ELSE "
                       "date('2022-01-01', '+' || ((i * 37) % 820) || ' days') END, ((i * 7) % 100000) * 100, "
                       "(i / %2) % 5 FROM n) ")
            .arg(kBusyOwner)
            .arg(size.owners);
    db::exec(records +
             QStringLiteral("INSERT INTO DSDF收款记录New (名称, 对象类型, 收款日期, 金额, 项目, 收款方式, 开票类型, "
                            "收款人, 管理处, CzyDH) SELECT CAST(who AS TEXT), '业主', day, amount, 'I01', 'F1', 'K1', "
                            "'E001', '01', 'E001' FROM r WHERE kind < 3"));
    db::exec(records + QStringLiteral("INSERT INTO DSDF预收记录 (名称, 对象类型, 收款日期, 金额, 收款方式, 收款人, "
                                      "管理处, CzyDH) SELECT CAST(who AS TEXT), '业主', day, amount, 'F1', 'E001', "
                                      "'01', 'E001' FROM r WHERE kind = 3"));
    db::exec(records + QStringLiteral("INSERT INTO DSDF付款记录New (名称, 对象类型, 付款日期, 金额, 项目, 预收支付, "
                                      "管理处, CzyDH) SELECT CAST(who AS TEXT), '业主', day, amount, 'X01', 1, '01', "
                                      "'E001' FROM r WHERE kind = 4"));
}

// The office's tree rows read one statement per building, as the tree was first built: the same rows, in the
// same order, as owner::ownerTreeRows reads in one statement.
QList<owner::TreeRow> treeRowsPerBuilding(const QString& office) {
    QList<owner::TreeRow> rows;
    QSqlQuery buildings = db::exec(
        QStringLiteral("SELECT L_ID, 地址1, 字1, 地址2, 字2, 地址3, 字3, 地址4, 字4 FROM 楼表 WHERE 管理处 = ? "
                       "ORDER BY LENGTH(地址1), 地址1, LENGTH(地址2), 地址2, LENGTH(地址3), 地址3, "
                       "LENGTH(地址4), 地址4, L_ID"),
        {office});
    while (buildings.next()) {
        owner::TreeRow building;
        building.buildingId = buildings.value(0).toLongLong();
        for (int i = 1; i <= 8; ++i)
            building.buildingText += buildings.value(i).toString();
        QSqlQuery rooms = db::exec(QStringLiteral("SELECT S.S_ID, S.室, S.字, Z.ZH_ID, Z.姓名 FROM 室表 S "
                                                  "LEFT JOIN 业主表 Z ON Z.S_ID = S.S_ID AND Z.说明 = '新进户' "
                                                  "WHERE S.L_ID = ? ORDER BY LENGTH(S.室), S.室, S.S_ID, Z.ZH_ID"),
                                   {building.buildingId});
        bool any = false;
        while (rooms.next()) {
            owner::TreeRow r = building;
            r.roomId = rooms.value(0).toLongLong();
            r.roomText = rooms.value(1).toString() + rooms.value(2).toString();
            if (!rooms.value(3).isNull()) {
                r.ownerId = rooms.value(3).toLongLong();
                r.ownerName = rooms.value(4).toString();
            }
            rows.append(std::move(r));
            any = true;
        }
        if (!any)
            rows.append(building);
    }
    return rows;
}

// Signs in the benchmark's clerk on a fixed day, as every run of the window needs.
void signIn() {
    db::LoginIdentity& who = db::loginIdentity();
    who.employeeNo = QStringLiteral("E001");
    who.employeeName = QStringLiteral("张会计");
    who.deptCode = QStringLiteral("D1");
    who.postCode = QStringLiteral("P1");
    db::setFixedNow(QDateTime(QDate(2024, 3, 20), QTime(10, 0)));
}

void chooseOffice(owner::OwnerLedgerForm& form) {
    form.Combo1->setCurrentIndex(0);
    emit form.Combo1->activated(0);
    QApplication::processEvents();
}

bench::Figures clickOwner(owner::OwnerLedgerForm& form, int ownerId) {
    QTreeWidgetItem* node = bench::ownerNode(form, ownerId);
    return bench::measure(kRuns, [&] {
        emit form.TreeView1->nodeClicked(node);
        QApplication::processEvents();
    });
}

// Every text of the three lists, headers included, in one digest: two builds showed the same lists when they agree.
QByteArray listsDigest(owner::OwnerLedgerForm& form) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const platform::FlexGrid* grid :
         {form.receiptsPage()->grid(), form.advancesPage()->grid(), form.paymentsPage()->grid()}) {
        for (int r = 0; r < grid->rows(); ++r) {
            for (int c = 0; c < grid->cols(); ++c) {
                const QString text = grid->textMatrix(r, c);
                hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
                hash.addData(QByteArrayView("\x1f", 1));
            }
            hash.addData(QByteArrayView("\x1e", 1));
        }
        hash.addData(QByteArrayView("\x1d", 1));
    }
    return hash.result().toHex().left(16);
}

// Child: the window on the database, the office chosen; prints what the idle window holds (resident KiB, heap
// bytes), min and median of clicking the typical and the busiest owner, the rows of the busiest owner's three lists
// and their digest.
int clickChild(const QString& dbPath) {
    if (auto err = db::openSqliteFile(dbPath))
        qFatal("%s", qPrintable(*err));
    signIn();
    platform::MessageRecorder messages;
    auto form = bench::openForm<owner::OwnerLedgerForm>();
    chooseOffice(*form);
    const qint64 resident = bench::statusKiB("VmRSS");
    const qint64 heap = bench::heapBytes();
    const bench::Figures typical = clickOwner(*form, kTypicalOwner);
    const bench::Figures busy = clickOwner(*form, kBusyOwner);
    if (!messages.messages().isEmpty())
        qFatal("unexpected message: %s", qPrintable(messages.lastText()));
    // A picture of the window as the clicks left it, to look at, when asked for.
    if (const QByteArray picture = qgetenv("VELMORA_BENCH_PICTURE"); !picture.isEmpty())
        form->grab().save(QString::fromLocal8Bit(picture));
    const int rows = form->receiptsPage()->grid()->rows() + form->advancesPage()->grid()->rows() +
                     form->paymentsPage()->grid()->rows() - 3;
    std::printf("%lld %lld %.2f %.2f %.2f %.2f %d %s\n", static_cast<long long>(resident), static_cast<long long>(heap),
                typical.minMs, typical.medianMs, busy.minMs, busy.medianMs, rows, listsDigest(*form).constData());
    return 0;
}

struct Build {
    QString label;
    QString program; // empty for this build
    std::vector<QList<QByteArray>> rounds;
    double figure(size_t round, int field) const { return rounds[round].value(field).toDouble(); }
    std::vector<double> figures(int field) const {
        std::vector<double> out;
        for (size_t i = 0; i < rounds.size(); ++i)
            out.push_back(figure(i, field));
        return out;
    }
};

// The clicks of this build and the one before, in children taking turns, each round started by the other build.
int compareBuilds(const QString& dbPath, std::vector<Build>& builds, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < builds.size(); ++k) {
            Build& b = builds[(size_t(round) + k) % builds.size()];
            const auto out = bench::runChild({QStringLiteral("--child"), dbPath}, b.program);
            if (!out)
                return 1;
            b.rounds.push_back(*out);
        }
    }
    enum { kResident, kHeap, kTypicalMin, kTypicalMedian, kBusyMin, kBusyMedian, kRows, kDigest };
    for (const Build& b : builds) {
        std::printf("  %s: busiest owner's lists %s rows, digest %s\n", qPrintable(b.label),
                    b.rounds.front().value(kRows).constData(), b.rounds.front().value(kDigest).constData());
        std::printf("    idle window: resident %.1f MiB, heap %.2f MiB (medians)\n",
                    bench::median(b.figures(kResident)) / 1024, bench::median(b.figures(kHeap)) / (1 << 20));
        for (const auto& [what, field] : {std::pair{"click a typical owner", int(kTypicalMin)},
                                          std::pair{"click the busiest owner", int(kBusyMin)}}) {
            std::printf("    %-26s min %7.2f ms  median of the rounds' medians %7.2f ms\n", what,
                        bench::minimum(b.figures(field)), bench::median(b.figures(field + 1)));
        }
    }
    if (builds.size() < 2)
        return 0;
    const Build& now = builds[0];
    const Build& before = builds[1];
    for (const auto& [what, field] :
         {std::pair{"click a typical owner", int(kTypicalMin)}, std::pair{"click the busiest owner", int(kBusyMin)}}) {
        std::vector<double> ratios;
        for (size_t i = 0; i < now.rounds.size(); ++i)
            ratios.push_back(now.figure(i, field + 1) / before.figure(i, field + 1));
        std::printf("  this build / before, %s: %.2f (min) %.2f (median); the rounds' medians round by round min "
                    "%.2f median %.2f max %.2f\n",
                    what, bench::minimum(now.figures(field)) / bench::minimum(before.figures(field)),
                    bench::median(now.figures(field + 1)) / bench::median(before.figures(field + 1)),
                    bench::minimum(ratios), bench::median(ratios), *std::max_element(ratios.begin(), ratios.end()));
    }
    std::printf("  idle window, this build - before: resident %+.2f MiB, heap %+.2f MiB (medians)\n",
                (bench::median(now.figures(kResident)) - bench::median(before.figures(kResident))) / 1024,
                (bench::median(now.figures(kHeap)) - bench::median(before.figures(kHeap))) / (1 << 20));
    const bool same = now.rounds.front().value(kDigest) == before.rounds.front().value(kDigest) &&
                      now.rounds.front().value(kRows) == before.rounds.front().value(kRows);
    std::printf("  grids %s\n", same ? "identical" : "DIFFER");
    return same ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == u"--child")
        return clickChild(args.value(2));
    Size size;
    int rounds = 5;
    QString keep;
    std::vector<Build> builds{{QStringLiteral("this build"), {}, {}}};
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString value = args[i + 1];
        if (args[i] == u"--owners") {
            size.owners = std::max(kRoomsPerBuilding, value.toInt());
        } else if (args[i] == u"--records") {
            size.records = std::max(1, value.toInt());
        } else if (args[i] == u"--rounds") {
            rounds = std::max(1, value.toInt());
        } else if (args[i] == u"--keep") {
            keep = value;
        } else if (args[i] == u"--before") {
            builds.push_back({QStringLiteral("before"), value, {}});
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(args[i]));
            return 2;
        }
    }
    if (size.owners < kBusyOwner)
        qFatal("the busiest owner is number %d: ask for at least as many owners", kBusyOwner);
    // Every run works on a copy of the kept file: adding a receipt writes to it.
    QTemporaryDir temporary;
    const QString dbPath = temporary.filePath(QStringLiteral("bench.db"));
    if (!keep.isEmpty() && QFile::exists(keep)) {
        std::printf("on a copy of %s\n", qPrintable(keep));
        if (!QFile::copy(keep, dbPath))
            qFatal("cannot copy %s", qPrintable(keep));
        if (auto err = db::openSqliteFile(dbPath))
            qFatal("%s", qPrintable(*err));
    } else {
        bench::generateFile(
            dbPath, [&] { generate(size); },
            qPrintable(QStringLiteral("%1 owners in %2 buildings, %3 records")
                           .arg(size.owners)
                           .arg(size.buildings())
                           .arg(size.records)));
        if (!keep.isEmpty() && !QFile::copy(dbPath, keep))
            qFatal("cannot keep %s", qPrintable(keep));
    }
    if (builds.size() > 1) {
        db::closeConnection();
        std::printf("owner ledger, %d rounds of %d clicks of each owner, each build's round in a child of its own\n",
                    rounds, kRuns);
        return compareBuilds(dbPath, builds, rounds);
    }

    signIn();
    platform::MessageRecorder messages;
    bench::traceStatements();

    std::printf("owner ledger (office 01: %d owners in %d buildings), %d runs each\n", size.owners, size.buildings(),
                kRuns);
    std::vector<std::unique_ptr<owner::OwnerLedgerForm>> opened; // closed after the clock, not inside it
    bench::report("open the window",
                  bench::measure(kRuns, [&] { opened.push_back(bench::openForm<owner::OwnerLedgerForm>()); }));
    opened.clear();
    auto form = bench::openForm<owner::OwnerLedgerForm>();
    bench::report(qPrintable(QStringLiteral("choose the office (tree of %1 + %2 nodes)")
                                 .arg(size.buildings())
                                 .arg(QLocale(QLocale::English).toString(size.owners))),
                  bench::measure(kRuns, [&] { chooseOffice(*form); }));
    // The tree's rows alone, without the widgets: one statement, as the window reads them, and one per building.
    qsizetype oneStatement = 0, perBuilding = 0;
    bench::report("  read the tree's rows in one statement", bench::measure(kRuns, [&] {
                      oneStatement = owner::ownerTreeRows(QStringLiteral("01"), false).size();
                  }));
    bench::report("  read the same rows one statement per building",
                  bench::measure(kRuns, [&] { perBuilding = treeRowsPerBuilding(QStringLiteral("01")).size(); }));
    if (oneStatement != perBuilding)
        qFatal("the two readings differ: %lld rows and %lld rows", static_cast<long long>(oneStatement),
               static_cast<long long>(perBuilding));

    for (const auto& [label, ownerId] : {std::pair{"click a typical owner (three lists + balance)", kTypicalOwner},
                                         std::pair{"click the busiest owner (three lists + balance)", kBusyOwner}}) {
        bench::report(label, clickOwner(*form, ownerId));
        bench::printRows(*form);
    }
    bench::report("add a receipt (save + balance)",
                  bench::measure(kRuns, [&] { bench::addReceipt(form->receiptsPage()); }));
    bench::printMessages(messages);
    db::closeConnection();
    return 0;
}
