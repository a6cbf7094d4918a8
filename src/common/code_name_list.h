#pragma once

#include <QString>
#include <QVariant>

class QComboBox;

namespace common {

// Pick lists of coded rows: each entry is the code, one blank and the name. The code of a list's text is the
// text before its first blank; a text without a blank ("无", or a word typed into an editable list) has none.
class CodeNameList {
public:
    // The first entry of the invoice-type, payment-method and collector/payer lists: no value.
    static QString none() { return QStringLiteral("无"); }

    // "code name"; a NULL name leaves the code and the blank.
    static QString entry(const QString& code, const QString& name);
    // Text before the first blank; empty when the text holds no blank. A typed code is not looked up.
    static QString code(const QString& text);
    // Text after the first blank; "无" when the text holds no blank.
    static QString name(const QString& text);
    // The value to store: the code, or NULL (a null QString variant) when there is none.
    static QVariant storedCode(const QString& text);

    // Empties the list, adds "无" first when asked, then one entry per row; chooses no entry.
    template <typename Rows> static void fill(QComboBox* box, const Rows& rows, bool withNone);
    static void clear(QComboBox* box, bool withNone);
    static void add(QComboBox* box, const QString& code, const QString& name);
    // Index of the first entry whose code equals the given code (from the second entry on when the list
    // begins with "无"); -1 when none holds it.
    static int indexOfCode(const QComboBox* box, const QString& code);
};

template <typename Rows> void CodeNameList::fill(QComboBox* box, const Rows& rows, bool withNone) {
    clear(box, withNone);
    for (const auto& r : rows)
        add(box, r.first, r.second);
}

} // namespace common
