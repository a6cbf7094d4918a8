/*
 * Shows the item category tree on the left and an edit panel on the right, and adds, changes and
 * deletes category rows through the item_category_store functions. Add mode is kept only in
 * Command1's caption: it reads "取消" while adding. m_itemNodeKey and m_parentCode carry the clicked
 * node from nodeClick to the save and delete handlers. In add mode the key names the chosen
 * parent; otherwise it names the node being changed or deleted. Each handler runs under
 * trapErrors. A save passes saveChecksPass, writes the row, and only then updates the tree. A
 * delete checks the tree and the table for children, asks for confirmation, checks usage, and then
 * deletes.
 */
#include "item_category_form.h"

#include "common/input_names.h"
#include "common/item_category_tree.h"
#include "common/mdi_util.h"
#include "db/column_lengths.h"
#include "db/money_record.h"
#include "item_category_store.h"
#include "platform/message_box.h"
#include "platform/trap_errors.h"
#include "platform/tree_view.h"
#include "platform/twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using common::ItemCategoryTree;
using platform::twipsRect;

namespace reference {

namespace {

// These captions also serve as the mode flag, because addMode compares Command1's text with
// kCancel. Changing either string changes how the mode is detected.
const QString kAdd = QStringLiteral("新增");
const QString kCancel = QStringLiteral("取消");

// Every refusal and notice on this window goes through this single OK-only information box.
void say(const QString& text) {
    platform::msgBox(text, platform::Buttons::Ok, platform::Icon::Information, QStringLiteral("系统提示"));
}

} // namespace

// buildControls must come first, because formLoad fills TreeView1.
ItemCategoryForm::ItemCategoryForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frm项目设置"));
    setWindowTitle(QStringLiteral("项目类别设置"));
    buildControls();
    formLoad();
}

void ItemCategoryForm::buildControls() {
    setFixedSize(twipsRect(0, 0, 9720, 6480).size());
    CenterInMdiClientOnFirstShow(this);

    auto* frame1 = new QGroupBox(QStringLiteral("项目类别"), this);
    frame1->setObjectName(QStringLiteral("Frame1"));
    frame1->setGeometry(twipsRect(120, 60, 3720, 6300));
    TreeView1 = new platform::TreeView(frame1);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setGeometry(twipsRect(120, 300, 3480, 5880));
    connect(TreeView1, &platform::TreeView::nodeClicked, this, [this](QTreeWidgetItem* node) { nodeClick(node); });

    auto* frame2 = new QGroupBox(QStringLiteral("所属类别"), this);
    frame2->setObjectName(QStringLiteral("Frame2"));
    frame2->setGeometry(twipsRect(3960, 60, 5640, 6300));
    auto label = [frame2](const QString& text, const QRect& r) {
        auto* l = new QLabel(text, frame2);
        l->setGeometry(r);
        return l;
    };
    // Every box shares left 1200 and width 4200. The tops 360, 780, 1200 and 1620 step by 420,
    // matching the label tops 360 + i * 420 computed below.
    auto box = [frame2](const char* name, int top) {
        auto* b = new QLineEdit(frame2);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twipsRect(1200, top, 4200, 315));
        return b;
    };
    const QString names[4] = {QStringLiteral("项目代号"), QStringLiteral("项目名称"), QStringLiteral("上级类别"),
                              QStringLiteral("所属大类")};
    Text1 = box("Text1", 360);
    Text2 = box("Text2", 780);
    Text3 = box("Text3", 1200);
    Text4 = box("Text4", 1620);
    QLineEdit* const boxes[4] = {Text1, Text2, Text3, Text4};
    for (int i = 0; i < 4; ++i)
        common::nameByLabel(label(names[i], twipsRect(240, 360 + i * 420, 960, 315)), boxes[i]);
    // The parent and top-category boxes are filled only by nodeClick from the tree, so the user
    // cannot type into them.
    for (QLineEdit* grey : {Text3, Text4}) {
        grey->setReadOnly(true);
        grey->setStyleSheet(QStringLiteral("background-color: #E0E0E0;"));
    }
    Text5 = new QPlainTextEdit(frame2);
    Text5->setObjectName(QStringLiteral("Text5"));
    common::nameByLabel(label(QStringLiteral("备注"), twipsRect(240, 2040, 960, 315)), Text5);
    Text5->setGeometry(twipsRect(1200, 2040, 4200, 780));
    Text5->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The code keeps its own length check and message; name and remark stop at their columns' lengths.
    common::limitLength(Text2, db::kNameLength);
    common::limitLength(Text5, db::kRemarkLength);

    // The 8-character limit shown here is enforced in saveChecksPass against the untrimmed typed
    // code.
    Label7 = label(QStringLiteral("注意：项目代号不能超过8个字符"), twipsRect(1200, 2880, 4200, 270));
    Label7->setObjectName(QStringLiteral("Label7"));
    Label7->setStyleSheet(QStringLiteral("color: blue;"));
    const QStringList hint = {QStringLiteral("提示："),
                              QStringLiteral("    在选择上级部门时一定要注意以下信息"),
                              QStringLiteral("    1.如果上级部门属于收入类，表示是纯"),
                              QStringLiteral("收入，只收入不支出"),
                              QStringLiteral("    2.如果上级部门属于代收代付类，表示"),
                              QStringLiteral("仅仅是转手的收入，过一段时间就回支出"),
                              QStringLiteral("    3.如果上级部门属于支出类，表示是纯"),
                              QStringLiteral("支出，由物业公司支付")};
    // The hint lines are joined with newlines and given a trailing one. Top-left alignment keeps
    // the wrapped lines in place.
    Label6 = label(hint.join(u'\n') + u'\n', twipsRect(240, 3180, 5160, 2400));
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label6->setStyleSheet(QStringLiteral("color: blue;"));

    auto button = [frame2](const char* name, const QString& text, int left) {
        auto* b = new QPushButton(text, frame2);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twipsRect(left, 5700, 1140, 420));
        return b;
    };
    // The buttons sit 1320 apart, at 240, 1560, 2880 and 4200, on the same row.
    Command1 = button("Command1", kAdd, 240);
    Command2 = button("Command2", QStringLiteral("保存"), 1560);
    Command3 = button("Command3", QStringLiteral("删除"), 2880);
    Command4 = button("Command4", QStringLiteral("退出"), 4200);
    connect(Command1, &QPushButton::clicked, this, [this] { command1Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { command2Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { command3Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { closeForm(this); });
}

// Clearing the key first means no node counts as chosen until the user clicks one.
void ItemCategoryForm::formLoad() {
    m_itemNodeKey.clear();
    platform::trapErrors([this] { ItemCategoryTree::load(TreeView1); });
}

// No separate flag exists, so the button caption is the single source of the mode.
bool ItemCategoryForm::addMode() const {
    return Command1->text() == kCancel;
}

// Returns null whenever no key is held. Root clicks and mode changes clear the key.
QTreeWidgetItem* ItemCategoryForm::selectedNode() const {
    return m_itemNodeKey.isEmpty() ? nullptr : TreeView1->node(m_itemNodeKey);
}

// Only the boxes are cleared, not m_itemNodeKey or m_parentCode, so callers clear the key
// themselves where needed.
void ItemCategoryForm::ClearFields() {
    for (QLineEdit* b : {Text1, Text2, Text3, Text4})
        b->clear();
    Text5->clear();
}

QString ItemCategoryForm::TopCategoryName(const QTreeWidgetItem* node) {
    return ItemCategoryTree::categoryOf(node);
}

// Counts the node itself plus each ancestor. A root gives 1, an item under a root gives 2, and an
// item below that gives 3.
int ItemCategoryForm::NodeLevel(const QTreeWidgetItem* node) {
    int level = 1;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

void ItemCategoryForm::nodeClick(QTreeWidgetItem* node) {
    platform::trapErrors(
        [this, node] {
            const QString key = platform::TreeView::keyOf(node);
            // In add mode the clicked node becomes the parent. Its caption, code and top category
            // fill boxes 3 and 4 and m_parentCode, while the typed code, name and remark stay as
            // entered.
            if (addMode()) {
                Text3->setText(node->text(0));
                m_parentCode = ItemCategoryTree::codeOfKey(key);
                Text4->setText(TopCategoryName(node));
                m_itemNodeKey = key;
                Text1->setReadOnly(false);
                return;
            }
            // Outside add mode the code is locked. A root click empties the panel and drops the
            // key, so save and delete then refuse for lack of a selection.
            Text1->setReadOnly(true);
            if (ItemCategoryTree::isRootKey(key)) {
                ClearFields();
                m_itemNodeKey.clear();
                return;
            }
            m_itemNodeKey = key;
            // When no row matches the code, nothing is filled and the panel keeps what it showed.
            const auto item = readItem(ItemCategoryTree::codeOfKey(key));
            if (!item)
                return;
            Text1->setText(item->code);
            Text2->setText(item->name);
            Text3->setText(node->parent() ? node->parent()->text(0) : QString());
            // For an item directly under a root, this gives the root's code, which is the
            // parentCode stored for level-1 rows.
            m_parentCode = ItemCategoryTree::codeOfKey(platform::TreeView::keyOf(node->parent()));
            Text4->setText(TopCategoryName(node));
            Text5->setPlainText(item->remark);
        },
        platform::ErrorWording::SpacedBlank);
}

// Entering add mode keeps the old key, but Text3 is cleared, so save keeps asking for a parent
// until a node is clicked. Leaving add mode drops the key.
void ItemCategoryForm::command1Click() {
    platform::trapErrors([this] {
        if (!addMode()) {
            ClearFields();
            Text1->setReadOnly(false);
            Command1->setText(kCancel);
        } else {
            Command1->setText(kAdd);
            m_itemNodeKey.clear();
        }
    });
}

// The checks run in this fixed order and stop at the first refusal, putting focus on the box to
// correct. typedCode is the raw text and is used only for the length check; code and name arrive
// trimmed.
bool ItemCategoryForm::saveChecksPass(bool adding, const QString& typedCode, const QString& code, const QString& name) {
    // Selecting the whole code lets the next keystrokes replace it.
    auto refuseCode = [this](const QString& text) {
        say(text);
        Text1->setFocus();
        Text1->setSelection(0, int(Text1->text().size()));
        return false;
    };
    // Roots never hold the key outside add mode, so they cannot be changed.
    if (!adding && !selectedNode()) {
        say(QStringLiteral("请选择需要修改的项目（顶层项目不能修改）"));
        TreeView1->setFocus();
        return false;
    }
    if (code.isEmpty()) {
        say(QStringLiteral("请输入项目编号"));
        Text1->setFocus();
        return false;
    }
    // Pick lists split their entries at the first blank, so a code that will be stored must not hold one;
    // blanks around it are trimmed off before it is stored.
    const bool newCode = adding || code != ItemCategoryTree::codeOfKey(m_itemNodeKey);
    if (newCode && code.contains(u' ')) {
        say(QStringLiteral("项目编号不能包含空格"));
        Text1->setFocus();
        return false;
    }
    // The length counts the untrimmed text. For example, "ABCDEFG" followed by two blanks is 9
    // characters and is refused, although the stored code would be 7.
    if (typedCode.size() > 8)
        return refuseCode(QStringLiteral("项目编号不能大于8个字符"));
    // The duplicate test applies only when adding.
    if (adding && itemCodeExists(code))
        return refuseCode(QStringLiteral("项目编号重复"));
    if (name.isEmpty()) {
        say(QStringLiteral("请输入项目名称"));
        Text2->setFocus();
        return false;
    }
    if (ItemCategoryTree::isRootText(name)) {
        say(QStringLiteral("项目名称不能为收入、代收代付、支出"));
        Text2->setFocus();
        return false;
    }
    // Text3 is filled only by a tree click, so an empty box means no parent was chosen.
    if (Text3->text().isEmpty()) {
        say(QStringLiteral("请选择上级类别"));
        Text3->setFocus();
        return false;
    }
    return true;
}

void ItemCategoryForm::command2Click() {
    platform::trapErrors([this] {
        const bool adding = addMode();
        const QString typedCode = Text1->text();
        const QString code = db::trimBlanks(typedCode);
        const QString name = db::trimBlanks(Text2->text());
        if (!saveChecksPass(adding, typedCode, code, name))
            return;
        if (adding)
            addItem(code, name);
        else
            changeItem(code, name);
    });
}

// In add mode selectedNode is the chosen parent, and m_itemNodeKey is its key for addNode.
void ItemCategoryForm::addItem(const QString& code, const QString& name) {
    QTreeWidgetItem* parent = selectedNode();
    if (!parent) {
        say(QStringLiteral("请选择上级类别"));
        TreeView1->setFocus();
        return;
    }
    ItemWrite item;
    item.code = code;
    item.name = name;
    item.parentCode = m_parentCode;
    // The stored level equals the parent's depth. A parent that is a root (depth 1) gives level 1,
    // and an item under it (depth 2) gives level 2.
    item.level = NodeLevel(parent);
    item.topCategory = db::trimBlanks(Text4->text());
    item.remark = db::trimBlanks(Text5->toPlainText());
    // The row is written before the tree is touched. If insertItem throws, the tree is left as it
    // was.
    insertItem(item);

    TreeView1->addNode(m_itemNodeKey, platform::Relationship::Child, ItemCategoryTree::itemKey(code), name,
                       ItemCategoryTree::itemImage());
    parent->setExpanded(true);
    // Resetting the caption ends add mode without clearing the fields.
    Command1->setText(kAdd);
}

// node is non-null here, because saveChecksPass refuses a change without a selected node.
void ItemCategoryForm::changeItem(const QString& code, const QString& name) {
    QTreeWidgetItem* node = selectedNode();
    const QString nodeCode = ItemCategoryTree::codeOfKey(m_itemNodeKey);
    if (node->childCount() > 0) {
        say(QStringLiteral("您选择的项目下含有子项目，不能修改"));
        TreeView1->setFocus();
        return;
    }
    // Only rows with sc = 0 are counted. A count above zero blocks the change.
    if (liveReceiptsUsingItem(nodeCode) > 0) {
        say(QStringLiteral("【") + node->text(0) + QStringLiteral("】在收款记录中已经使用，不能修改"));
        return;
    }
    if (livePaymentsUsingItem(nodeCode) > 0) {
        say(QStringLiteral("【") + node->text(0) + QStringLiteral("】在付款记录中已经使用，不能修改"));
        return;
    }
    ItemWrite item;
    item.code = code;
    item.name = name;
    item.parentCode = m_parentCode;
    // The node's depth minus one is its parent's depth, which is the same level addItem stores.
    // For example, an item directly under a root has depth 2 and stays at level 1.
    item.level = NodeLevel(node) - 1;
    item.topCategory = db::trimBlanks(Text4->text());
    item.remark = db::trimBlanks(Text5->toPlainText());
    // The row is found by the code stored in the node key. Only the node's caption follows the new
    // name.
    updateItem(nodeCode, item);
    node->setText(0, name);
    say(QStringLiteral("修改成功!"));
}

void ItemCategoryForm::command3Click() {
    platform::trapErrors([this] {
        QTreeWidgetItem* node = selectedNode();
        // In add mode the key can be a root picked as parent, hence the second test.
        if (!node || ItemCategoryTree::isRootKey(m_itemNodeKey)) {
            say(QStringLiteral("请选择需要删除的项目（顶层项目不能删除）"));
            TreeView1->setFocus();
            return;
        }
        const QString code = ItemCategoryTree::codeOfKey(m_itemNodeKey);
        // Another user may have added a child since the tree was read; deleting would orphan it.
        if (node->childCount() > 0 || itemHasChildRows(code)) {
            say(QStringLiteral("您选择的项目下含有子项目，不能删除"));
            TreeView1->setFocus();
            return;
        }
        if (platform::msgBox(QStringLiteral("是否要删除您所选择的记录"), platform::Buttons::YesNo,
                             platform::Icon::Information, QStringLiteral("系统提示")) != platform::Answer::Yes)
            return;
        // Usage is checked after the confirmation, against live receipt and payment rows.
        if (liveReceiptsUsingItem(code) > 0) {
            say(node->text(0) + QStringLiteral("在收款记录中已经使用，不能删除"));
            return;
        }
        if (livePaymentsUsingItem(code) > 0) {
            say(node->text(0) + QStringLiteral("在付款记录中已经使用，不能删除"));
            return;
        }
        // The row is deleted before the node is removed. If deleteItem throws, the node stays in
        // the tree.
        deleteItem(code);
        TreeView1->removeNode(m_itemNodeKey);
        platform::msgBox(QStringLiteral("删除成功"));
        ClearFields();
        m_itemNodeKey.clear();
    });
}

} // namespace reference
