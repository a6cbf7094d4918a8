#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class QTreeWidgetItem;

namespace platform {
class TreeView;
}

namespace reference {

// "项目类别设置": the item category tree with a panel that adds, changes and deletes items.
class ItemCategoryForm : public QWidget {
    Q_OBJECT
public:
    explicit ItemCategoryForm(QWidget* parent = nullptr);

private:
    void buildControls();
    void formLoad();
    void nodeClick(QTreeWidgetItem* node);
    void command1Click();
    void command2Click();
    void command3Click();
    void ClearFields();
    static QString TopCategoryName(const QTreeWidgetItem* node);
    static int NodeLevel(const QTreeWidgetItem* node);

    bool addMode() const;
    QTreeWidgetItem* selectedNode() const;
    bool saveChecksPass(bool adding, const QString& typedCode, const QString& code, const QString& name);
    void addItem(const QString& code, const QString& name);
    void changeItem(const QString& code, const QString& name);

    // The node chosen for change or delete, or in add mode the parent; empty for none.
    QString m_itemNodeKey;
    // Hidden value of the parent box: the parent's code.
    QString m_parentCode;

    platform::TreeView* TreeView1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;
    QPlainTextEdit* Text5 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
};

} // namespace reference
