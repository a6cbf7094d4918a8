#pragma once

#include <QDialog>

namespace ledger {

// A dialog that loads on its first show, so callers hand it what it shows first and then exec().
class FirstShowDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    virtual void load() = 0;

    void showEvent(QShowEvent* event) override {
        if (!m_loaded) {
            m_loaded = true;
            load();
        }
        QDialog::showEvent(event);
    }

private:
    bool m_loaded = false;
};

} // namespace ledger
