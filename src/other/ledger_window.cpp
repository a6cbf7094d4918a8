/*
 * Builds the other-party ledger window: a fixed-size widget whose tab control holds a receipts
 * page and a payments page. Both pages are built from their setups and keep this window as their
 * LedgerContext. The constructor ends in Form_Load, which fills periods, grids, offices, item
 * trees and the shared lookup lists in that order. It then lists the current month on both pages,
 * or, when the operator sees no office, says so and disables the pages' write buttons. Afterwards
 * the window answers the pages' context calls: period() follows the shown tab, and reloadPayments
 * relists the payments page.
 */
#include "ledger_window.h"

#include "common/code_name_list.h"
#include "common/mdi_util.h"
#include "common/office_visibility_rule.h"
#include "db/login_identity.h"
#include "ledger/code_lists.h"
#include "other_page.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/twips.h"

#include <QComboBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace other {

OtherLedgerForm::OtherLedgerForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm其他收支管理"));
    setWindowTitle(QStringLiteral("其他收支管理"));
    setFont(workingWindowFont());
    // 12600 by 8700 twips; setFixedSize keeps the user from resizing the window.
    setFixedSize(platform::twipsRect(0, 0, 12600, 8700).size());
    CenterInMdiClientOnFirstShow(this);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    // Each page gets this window as its LedgerContext, so a save or listing on a page can call
    // back into period() and reloadPayments().
    m_receipts = new OtherPage(*this, receiptPageSetup(), SSTab1);
    m_payments = new OtherPage(*this, paymentPageSetup(), SSTab1);
    SSTab1->addTab(m_receipts, QStringLiteral("收款记录"));
    SSTab1->addTab(m_payments, QStringLiteral("付款记录"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(platform::twipsToPixels(60), platform::twipsToPixels(60), platform::twipsToPixels(60),
                               platform::twipsToPixels(60));
    layout->addWidget(SSTab1);

    // Loading runs inside the constructor, so a window handed out by createOtherLedgerForm is
    // already filled and listed.
    Form_Load();
}

OtherLedgerForm::~OtherLedgerForm() = default;

void OtherLedgerForm::Form_Load() {
    // One step after the other; a failure is shown and the steps after it are skipped.
    platform::trapErrors([&] {
        loadNY();
        SSTab1->setCurrentIndex(0);
        m_receipts->initGrid();
        m_payments->initGrid();
        // Must come before the permittedOffices() check below, which reads the office list this
        // fills.
        loadGYD();
        m_receipts->loadItemTree();
        m_payments->loadItemTree();
        const QList<ledger::CodeName> invoiceTypes = ledger::invoiceTypes();
        const QList<ledger::CodeName> methods = ledger::paymentMethods();
        const QList<ledger::CodeName> people = ledger::operatorRows();
        // The three lookup lists are fetched once and given to both pages, so both offer the same
        // entries.
        for (OtherPage* page : {m_receipts, m_payments}) {
            page->setInvoiceTypes(invoiceTypes);
            page->setMethods(methods);
            page->setCollectors(people);
        }
        clearSkInput();
        clearFkInput();
        // An empty receipts office list means the operator may see no office; listing is skipped
        // and both pages stay read-only.
        if (!permittedOffices().isEmpty()) {
            Ot_SkRecord(m_receipts->listedPeriod());
            Ot_FkRecord(m_payments->listedPeriod());
            return;
        }
        platform::info(QStringLiteral("无专项权限!"));
        m_receipts->lockWrites();
        m_payments->lockWrites();
    });
}

void OtherLedgerForm::loadNY() {
    platform::trapErrors([&] {
        m_receipts->loadPeriod();
        m_payments->loadPeriod();
    });
}

void OtherLedgerForm::loadGYD() {
    platform::trapErrors([&] {
        const db::LoginIdentity& who = db::loginIdentity();
        const QList<common::Office> offices = common::OfficeVisibilityRule(who.deptCode, who.postCode);
        m_receipts->addOffices(offices);
        m_payments->addOffices(offices);
    });
}

void OtherLedgerForm::Ot_SkRecord(const QString& period) {
    m_receipts->listMonth(period);
}

void OtherLedgerForm::Ot_FkRecord(const QString& period) {
    m_payments->listMonth(period);
}

void OtherLedgerForm::clearSkInput() {
    m_receipts->clearInput();
}

void OtherLedgerForm::clearFkInput() {
    m_payments->clearInput();
}

// Reads only the receipts list; loadGYD gives both pages the same offices, so either list would
// give the same codes.
QStringList OtherLedgerForm::permittedOffices() const {
    const QComboBox* offices = m_receipts->officeList();
    QStringList codes;
    for (int i = 0; i < offices->count(); ++i)
        codes.append(common::CodeNameList::code(offices->itemText(i)));
    return codes;
}

QString OtherLedgerForm::period() const {
    // Any shown tab other than the payments page answers with the receipts page's period.
    return (SSTab1->currentWidget() == m_payments ? m_payments : m_receipts)->listedPeriod();
}

// Relists at the period last listed on the payments page, not at what its year and month lists
// show now.
void OtherLedgerForm::reloadPayments() {
    Ot_FkRecord(m_payments->listedPeriod());
}

} // namespace other
