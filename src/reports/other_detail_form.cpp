/*
 * Fills the other-parties statistics form: DetailForm supplies the report controls and the run,
 * and this class adds a list of the permitted offices, each with a tick box, plus a 全选 box that
 * ticks or clears every entry. Only the income and expense tables are offered here. A run is
 * refused with a prompt unless at least one office is ticked, and otherwise takes the ticked
 * offices' codes as its parties.
 */
#include "other_detail_form.h"

#include "common/input_names.h"
#include "platform/message_box.h"
#include "report_pickers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

namespace reports {

namespace {

const DetailTexts& otherTexts() {
    static const DetailTexts texts{
        QStringLiteral("frm其他收支统计表"),
        QStringLiteral("其他收支统计表"),
        "Label4",
        QStringLiteral("名称"),
        1800,
        2600,
        {{"Check2", QStringLiteral("收入"), Kind::OtherIncome}, {"Check3", QStringLiteral("支出"), Kind::OtherExpense}},
        false,
        90,
        false,
        QSize(16230, 10155),
        {{QStringLiteral("Frame1"), {30, 0, 3650, 8655}},
         {QStringLiteral("Label1"), {135, 255, 585, 195}},
         {QStringLiteral("Check1"), {2745, 255, 735, 225}},
         {QStringLiteral("List1"), {60, 540, 3495, 4335}},
         {QStringLiteral("TreeView2"), {60, 5565, 3495, 2805}},
         {QStringLiteral("Frame2"), {4140, 330, 11310, 5325}},
         {QStringLiteral("Label4"), {4605, 240, 1680, 330}},
         {QStringLiteral("MSFlexGrid1"), {75, 645, 10575, 4320}},
         {QStringLiteral("Frame3"), {4680, 6855, 11190, 1080}},
         {QStringLiteral("Label2"), {150, 270, 720, 255}},
         {QStringLiteral("DTPicker1"), {930, 210, 1605, 375}},
         {QStringLiteral("Label3"), {2625, 270, 720, 255}},
         {QStringLiteral("DTPicker2"), {3375, 210, 1605, 375}},
         {QStringLiteral("Check2"), {240, 705, 675, 285}},
         {QStringLiteral("Check3"), {1215, 705, 675, 285}},
         {QStringLiteral("Command1"), {7965, 420, 825, 345}},
         {QStringLiteral("Command2"), {8895, 420, 1185, 345}},
         {QStringLiteral("Command3"), {10245, 420, 825, 345}}}};
    return texts;
}

} // namespace

OtherDetailForm::OtherDetailForm(QWidget* parent) : DetailForm(otherTexts(), parent) {
    Label1 = placed(new QLabel(QStringLiteral("管理处"), Frame1), "Label1");
    Check1 = placed(new QCheckBox(QStringLiteral("全选"), Frame1), "Check1");
    List1 = placed(new QListWidget(Frame1), "List1");
    common::nameByLabel(Label1, List1);
    // clicked fires only on user clicks, and the box sets every entry to its own state; ticking
    // entries one by one never changes the box.
    connect(Check1, &QCheckBox::clicked, this, [this] { setEveryEntryChecked(List1, Check1->isChecked()); });
    // Called last, so any hook it reaches finds List1 built and dispatches to this class's
    // overrides.
    Form_Load();
}

QWidget* OtherDetailForm::picker() const {
    return List1;
}

void OtherDetailForm::loadPicker() {
    loadOfficeList(List1);
}

bool OtherDetailForm::checkParties() {
    // The same ticked codes that fillSettings passes on are counted here, so an empty list never
    // reaches a run.
    if (checkedOfficeCodes(List1).isEmpty()) {
        platform::info(QStringLiteral("请选择管理处"));
        return false;
    }
    return true;
}

void OtherDetailForm::fillSettings(RunSettings& settings) const {
    settings.party = PartyKind::Other;
    // Office codes in list order, each the text before its entry's first blank.
    settings.parties = checkedOfficeCodes(List1);
}

} // namespace reports
