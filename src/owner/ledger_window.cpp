#include "ledger_window.h"

#include "common/code_name_list.h"
#include "common/input_names.h"
#include "common/office_visibility_rule.h"
#include "common/status_panels.h"
#include "db/clock.h"
#include "db/login_identity.h"
#include "ledger/advances_page.h"
#include "ledger/code_lists.h"
#include "ledger/ledger_widgets.h"
#include "ledger/payments_page.h"
#include "ledger/receipts_page.h"
#include "owner_texts.h"
#include "platform/flex_grid.h"
#include "platform/hourglass.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "platform/twips.h"
#include "tree_store.h"
#include "unified_page.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

namespace owner {

namespace {

using ledger::CodeName;
using ledger::named;
using platform::twipsRect;
using platform::twipsToPixels;

// A label at its place; given a box, it names that box for screen readers.
QLabel* placedLabel(QWidget* parent, const char* name, const QString& text, int left, int top, QWidget* box = nullptr) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->adjustSize();
    l->move(twipsToPixels(left), twipsToPixels(top));
    if (box)
        common::nameByLabel(l, box);
    return l;
}

const QString kBuildingImage = QStringLiteral("1");
const QString kRoomImage = QStringLiteral("2");

} // namespace

OwnerLedgerForm::OwnerLedgerForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm业主收支管理"));
    setWindowTitle(QStringLiteral("业主收支管理"));
    QFont f(QStringList{QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")}, 9);
    setFont(f);
    resize(twipsToPixels(17595), twipsToPixels(10650));

    Combo11 = named(new QComboBox(this), "Combo11");
    Combo11->setGeometry(twipsRect(885, 195, 975, 315));
    Combo12 = named(new QComboBox(this), "Combo12");
    Combo12->setGeometry(twipsRect(2280, 195, 735, 315));
    Combo1 = named(new QComboBox(this), "Combo1");
    Combo1->setGeometry(twipsRect(855, 720, 2790, 315));
    placedLabel(this, "Label1_2", QStringLiteral("代收代付"), 120, 255);
    placedLabel(this, "Label1_0", QStringLiteral("年"), 1920, 255, Combo11);
    placedLabel(this, "Label1_4", QStringLiteral("月"), 3060, 255, Combo12);
    placedLabel(this, "Label1_3", QStringLiteral("管理处"), 195, 780, Combo1);

    TreeView1 = named(new platform::TreeView(this), "TreeView1");
    TreeView1->setAccessibleName(QStringLiteral("业主"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setGeometry(twipsRect(45, 1200, 3630, 6225));
    TreeView1->setImage(kBuildingImage, QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    TreeView1->setImage(kRoomImage, QApplication::style()->standardIcon(QStyle::SP_FileIcon));

    Picture1 = named(new QWidget(this), "Picture1");
    Picture1->setGeometry(twipsRect(60, 7560, 3630, 975));
    Text6 = named(new QLineEdit(Picture1), "Text6");
    Text6->setReadOnly(true);
    Text6->setGeometry(twipsRect(1020, 105, 2025, 315));
    placedLabel(Picture1, "Label1_1", QStringLiteral("预收余额"), 225, 150, Text6);
    Check1 = named(new QCheckBox(QStringLiteral("显示已迁出业主"), Picture1), "Check1");
    Check1->setGeometry(twipsRect(255, 630, 1875, 255));
    Command20 = ledger::makeButton(Picture1, QStringLiteral("Command20"), QStringLiteral("退出"));
    Command20->setMinimumWidth(0);
    Command20->setGeometry(twipsRect(2400, 540, 1095, 345));

    Text9 = named(new QLineEdit(this), "Text9");
    Text9->setAccessibleName(QStringLiteral("期间"));
    Text9->hide();

    SSTab1 = named(new QTabWidget(this), "SSTab1");
    SSTab1->setGeometry(twipsRect(3750, 105, 12570, 9960));
    const ledger::LedgerTexts& texts = ownerLedgerTexts();
    m_receipts = new ledger::ReceiptsPage(*this, texts, SSTab1);
    m_advances = new ledger::AdvancesPage(*this, texts, SSTab1);
    m_payments = new ledger::PaymentsPage(*this, texts, SSTab1);
    m_unified = new UnifiedPage(*this, SSTab1);
    m_pages = {m_receipts, m_advances, m_payments, m_unified};
    SSTab1->addTab(m_receipts, QStringLiteral("收款记录"));
    SSTab1->addTab(m_advances, QStringLiteral("预收记录"));
    SSTab1->addTab(m_payments, QStringLiteral("付款记录"));
    SSTab1->addTab(m_unified, QStringLiteral("统一付款"));

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    common::buildStatusPanels(StatusBar1, QStringLiteral("业主代收代付"));

    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(Check1, &QCheckBox::clicked, this, [this] { Combo1_Click(); });
    connect(TreeView1, &platform::TreeView::nodeClicked, this, [this](QTreeWidgetItem* n) { TreeView1_NodeClick(n); });
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int page) { SSTab1_Click(page); });
    connect(Command20, &QPushButton::clicked, this, [this] { close(); });

    Form_Load();
}

OwnerLedgerForm::~OwnerLedgerForm() = default;

void OwnerLedgerForm::Form_Load() {
    // Step by step as the window has always opened; each failure is shown and the opening goes on.
    m_unified->MonthView1->setSelectedDate(db::today());
    Text6->clear();
    m_unified->clearInputs();
    Text9->clear();
    loadNY();
    m_receipts->initGrid();
    m_advances->initGrid();
    m_payments->initGrid();
    m_unified->initTyfkGrid();
    SSTab1->setCurrentIndex(0);
    SSTab1->setEnabled(false);
    m_receipts->showExit(false);
    m_receipts->partyChosen();
    m_advances->partyChosen();
    loadGYD();
    loadXMLB();
    loadKPLX();
    loadSKFS();
    loadSKR();
    showTabGrid();
}

void OwnerLedgerForm::loadNY() {
    const QDate today = db::today();
    Combo11->clear();
    for (int y = 2000; y <= 2030; ++y)
        Combo11->addItem(QString::number(y));
    Combo11->setCurrentIndex(Combo11->findText(QString::number(today.year())));
    Combo12->clear();
    for (int m = 1; m <= 12; ++m)
        Combo12->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    Combo12->setCurrentIndex(today.month() - 1);
    Text9->setText(Combo11->currentText() + Combo12->currentText());
}

void OwnerLedgerForm::loadGYD() {
    platform::trapErrors([&] {
        Combo1->clear();
        const db::LoginIdentity& who = db::loginIdentity();
        for (const common::Office& o : common::OfficeVisibilityRule(who.deptCode, who.postCode))
            Combo1->addItem(common::officeEntry(o));
        Combo1->setCurrentIndex(-1);
    });
}

void OwnerLedgerForm::loadXMLB() {
    // The unified page's item list is filled only when the picker was built whole.
    if (platform::trapErrors([&] { m_receipts->loadItemPicker(); }, platform::ErrorWording::SpacedBlank))
        m_unified->loadItems();
}

void OwnerLedgerForm::loadKPLX() {
    platform::trapErrors(
        [&] {
            const QList<CodeName> rows = ledger::invoiceTypes();
            m_receipts->setInvoiceTypes(rows);
            m_advances->setInvoiceTypes(rows);
        },
        platform::ErrorWording::SpacedBlank);
}

void OwnerLedgerForm::loadSKFS() {
    platform::trapErrors(
        [&] {
            const QList<CodeName> rows = ledger::paymentMethods();
            m_receipts->setMethods(rows);
            m_advances->setMethods(rows);
            common::CodeNameList::fill(m_unified->Combo9, rows, true);
        },
        platform::ErrorWording::SpacedBlank);
}

void OwnerLedgerForm::loadSKR() {
    platform::trapErrors(
        [&] {
            QList<CodeName> rows;
            if (const std::optional<CodeName> me = ledger::operatorEntry(db::loginIdentity().employeeNo))
                rows.append(*me);
            m_receipts->setCollectors(rows);
            m_advances->setCollectors(rows);
            common::CodeNameList::fill(m_unified->Combo8, rows, true);
            ledger::chooseFirst(m_unified->Combo8);
            ledger::chooseFirst(m_unified->Combo9);
        },
        platform::ErrorWording::SpacedBlank);
}

void OwnerLedgerForm::Combo1_Click() {
    if (Combo1->currentText().isEmpty())
        return;
    SSTab1->setEnabled(true);
    m_receipts->showExit(true);
    Command20->hide();
    const QString office = common::CodeNameList::code(Combo1->currentText());
    const bool movedOut = Check1->isChecked();

    TreeView1->clearNodes();
    TreeView1->hide();
    {
        platform::Hourglass wait;
        platform::trapErrors([&] {
            using platform::Relationship;
            const QList<TreeRow> rows = ownerTreeRows(office, movedOut);
            const QString moved = movedOut ? QStringLiteral("(迁出)") : QString();
            qint64 building = 0;
            for (const TreeRow& r : rows) {
                const QString buildingKey = u'L' + QString::number(r.buildingId);
                if (r.buildingId != building || !TreeView1->contains(buildingKey)) {
                    TreeView1->addNode({}, Relationship::Last, buildingKey, r.buildingText, kBuildingImage);
                    building = r.buildingId;
                }
                if (!r.roomId)
                    continue;
                const QString key = buildingKey + u'S' + QString::number(*r.roomId) + u'Z' +
                                    (r.ownerId ? QString::number(*r.ownerId) : QString());
                TreeView1->addNode(buildingKey, Relationship::Child, key, r.roomText + u' ' + r.ownerName + moved,
                                   kRoomImage);
            }
        });
    }
    m_treeOffice = office;
    TreeView1->show();
}

void OwnerLedgerForm::TreeView1_NodeClick(QTreeWidgetItem* node) {
    platform::trapErrors([&] {
        m_owner.reset();
        Text6->clear();
        m_unified->clearInputs();
        Text9->setText(Combo11->currentText() + Combo12->currentText());

        // A room's key ends in "Z" and the id of its owner; a vacant room's and a building's name none.
        const QString key = platform::TreeView::keyOf(node);
        const qsizetype z = key.indexOf(u'Z');
        bool isOwner = z >= 0 && z + 1 < key.size();
        const qint64 ownerId = isOwner ? key.mid(z + 1).toLongLong(&isOwner) : 0;
        if (isOwner) {
            const QString text = node->text(0);
            const qsizetype blank = text.indexOf(u' ');
            m_owner = ledger::Party::owner(ownerId, blank < 0 ? QString() : text.mid(blank + 1), m_treeOffice);
        }
        m_receipts->partyChosen();
        m_advances->partyChosen();
        if (!m_owner) {
            for (ledger::LedgerPage* page :
                 {static_cast<ledger::LedgerPage*>(m_receipts), static_cast<ledger::LedgerPage*>(m_advances),
                  static_cast<ledger::LedgerPage*>(m_payments)})
                page->grid()->setRows(1);
            return;
        }
        m_receipts->listRecords();
        m_advances->listRecords();
        m_payments->listRecords();
        Text6->setText(ledger::shownAdvanceBalance(*m_owner, period()).toString());
    });
    showTabGrid();
}

void OwnerLedgerForm::SSTab1_Click(int page) {
    showTabGrid();
    if (page == 3)
        m_unified->TyfkRecord();
}

void OwnerLedgerForm::showTabGrid() {
    const int current = SSTab1->currentIndex();
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->grid()->setVisible(i == current);
        m_pages[i]->panel()->setVisible(i == current);
    }
}

void OwnerLedgerForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // As designed in twips: the tree and the tabs grow with the window; a size that would go negative is skipped.
    const int statusHeight = twipsToPixels(375);
    const int treeHeight = height() - TreeView1->y() - Picture1->height() - statusHeight;
    if (treeHeight >= 0)
        TreeView1->resize(TreeView1->width(), treeHeight);
    Picture1->move(Picture1->x(), TreeView1->y() + TreeView1->height());
    const int tabHeight = height() - SSTab1->y() - statusHeight;
    const int tabWidth = width() - TreeView1->x() - TreeView1->width() - twipsToPixels(90);
    SSTab1->resize(tabWidth >= 0 ? tabWidth : SSTab1->width(), tabHeight >= 0 ? tabHeight : SSTab1->height());
    StatusBar1->setGeometry(0, height() - statusHeight, width(), statusHeight);
}

void OwnerLedgerForm::closeEvent(QCloseEvent* event) {
    // Closing from one of the exit buttons takes the sub-window of the main window with it.
    if (!m_closing) {
        m_closing = true;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
            QTimer::singleShot(0, sub, &QMdiSubWindow::close);
    }
    event->accept();
}

QString OwnerLedgerForm::currentOfficeCode() const {
    return common::CodeNameList::code(Combo1->currentText());
}

QString OwnerLedgerForm::period() const {
    return Text9->text();
}

void OwnerLedgerForm::setAdvanceBalanceText(const QString& text) {
    Text6->setText(text);
}

QString OwnerLedgerForm::advanceBalanceText() const {
    return Text6->text();
}

void OwnerLedgerForm::ZH_FkRecord() {
    m_payments->listRecords();
}

} // namespace owner
