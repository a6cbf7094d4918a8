#pragma once

// What the ledger benchmarks share: SQLite's own statement trace, timing an action over several runs (min and
// median) with the statements one run takes, and the steps they take in a ledger window.
#include "bench_support.h"
#include "db/connection.h"
#include "ledger/advances_page.h"
#include "ledger/ledger_frame.h"
#include "ledger/payments_page.h"
#include "ledger/receipts_page.h"
#include "owner/tree_store.h"
#include "platform/flex_grid.h"
#include "platform/message_box.h"
#include "platform/tree_view.h"
#include "statement_count.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace bench {

struct Figures {
    double minMs = 0;
    double medianMs = 0;
    int statements = 0; // of the first run
};

// Runs the action `runs` times; `before` prepares each run outside the clock.
inline Figures measure(int runs, const std::function<void()>& action, const std::function<void()>& before = {}) {
    std::vector<double> ms;
    Figures f;
    for (int i = 0; i < runs; ++i) {
        if (before)
            before();
        g_statements = 0;
        QElapsedTimer timer;
        timer.start();
        action();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (i == 0)
            f.statements = g_statements;
    }
    std::sort(ms.begin(), ms.end());
    f.minMs = ms.front();
    f.medianMs = ms[ms.size() / 2];
    return f;
}

inline void report(const char* what, const Figures& f) {
    std::printf("  %-46s min %8.1f ms  median %8.1f ms  %5d statements\n", what, f.minMs, f.medianMs, f.statements);
}

// A ledger window as the user has it: shown at a working size.
template <typename Form> std::unique_ptr<Form> openForm() {
    auto form = std::make_unique<Form>();
    form->resize(1400, 860);
    form->show();
    QApplication::processEvents();
    return form;
}

// The owner's node in the window's tree.
inline QTreeWidgetItem* ownerNode(ledger::LedgerFrame& form, int ownerId) {
    for (QTreeWidgetItem* n : form.TreeView1->nodesInOrder()) {
        const auto key = owner::OwnerTreeKey::parse(platform::TreeView::keyOf(n));
        if (key && key->ownerId == ownerId)
            return n;
    }
    qFatal("owner node missing");
}

// 新增, an item from the picker, an amount, 保存.
inline void addReceipt(ledger::ReceiptsPage* p) {
    p->Command5->click();
    p->Command1->click();
    emit p->TreeView2->nodeClicked(p->TreeView2->node(QStringLiteral("$I01")));
    p->Text3->setText(QStringLiteral("123.45"));
    p->Command2->click();
}

// What the three lists and the balance show.
inline void printRows(ledger::LedgerFrame& form) {
    std::printf("    receipts %d, advances %d, payments %d rows; balance %s\n", form.receiptsPage()->grid()->rows() - 1,
                form.advancesPage()->grid()->rows() - 1, form.paymentsPage()->grid()->rows() - 1,
                qPrintable(form.Text6->text()));
}

// The messages the run brought up, none expected.
inline void printMessages(const platform::MessageRecorder& messages) {
    if (!messages.messages().isEmpty())
        std::printf("%lld messages, the last: %s\n", static_cast<long long>(messages.messages().size()),
                    qPrintable(messages.lastText()));
}

} // namespace bench
