#pragma once

#include <QDateEdit>

namespace platform {

// The date picker: a date box with the drop-down calendar in which a date is also typed as the user reads it.
// A part of the date is taken whole: a click or Tab selects it and the digits typed replace it; a separator
// typed after a part filled up (and the box moved on by itself) is not taken as a second step; typing over the
// whole text starts at the first part.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_movedOn = false; // the last digit filled a part and the box moved to the next one
};

} // namespace platform
