/*
 * Builds and parses pick-list texts of the form code, blank, name, and fills combo boxes with them
 * without choosing any entry.
 */
#include "code_name_list.h"

#include <QComboBox>

namespace common {

QString CodeNameList::entry(const QString& code, const QString& name) {
    return code + u' ' + name;
}

QString CodeNameList::code(const QString& text) {
    const qsizetype blank = text.indexOf(u' ');
    // For "01 Rent" the blank is at index 2, giving "01"; for "无" indexOf returns -1, giving an
    // empty code.
    return blank < 0 ? QString() : text.left(blank);
}

QString CodeNameList::name(const QString& text) {
    const qsizetype blank = text.indexOf(u' ');
    // mid keeps any later blanks, so "01 A B" gives "A B".
    return blank < 0 ? none() : text.mid(blank + 1);
}

QVariant CodeNameList::storedCode(const QString& text) {
    const QString c = code(text);
    if (c.isEmpty())
        return QVariant(QMetaType::fromType<QString>());
    return c;
}

void CodeNameList::clear(QComboBox* box, bool withNone) {
    box->clear();
    if (withNone)
        box->addItem(none());
    // Clears the selection that adding "无" to an empty list would otherwise set.
    box->setCurrentIndex(-1);
}

void CodeNameList::add(QComboBox* box, const QString& code, const QString& name) {
    // A list that was empty would otherwise choose its first entry by itself.
    const bool wasEmpty = box->count() == 0;
    box->addItem(entry(code, name));
    if (wasEmpty)
        box->setCurrentIndex(-1);
}

int CodeNameList::indexOfCode(const QComboBox* box, const QString& code) {
    // An empty code never matches, even against entries whose own code is empty.
    if (code.isEmpty())
        return -1;
    for (int i = 0; i < box->count(); ++i) {
        const QString text = box->itemText(i);
        if (text == none())
            continue;
        if (CodeNameList::code(text) == code)
            return i;
    }
    return -1;
}

} // namespace common
