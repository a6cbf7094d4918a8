/*
 * Builds nine framed status panels from the login identity and the caption. A one-second timer
 * parented to the bar keeps the last two showing db::now().
 */
#include "status_panels.h"

#include "db/clock.h"
#include "db/login_identity.h"
#include "platform/twips.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

namespace common {

void buildStatusPanels(QStatusBar* bar, const QString& caption) {
    const db::LoginIdentity& who = db::loginIdentity();
    const QStringList texts = {QStringLiteral("操作员"),
                               who.employeeName,
                               QStringLiteral("部门"),
                               who.deptName,
                               QStringLiteral("岗位"),
                               who.postName,
                               caption,
                               QString(),
                               QString()};
    QList<QLabel*> panels;
    for (int i = 0; i < texts.size(); ++i) {
        auto* panel = new QLabel(texts[i], bar);
        panel->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // The even indexes below 6 hold the captions "操作员", "部门" and "岗位" and get 700 twips. The
        // names, caption, date and time get 1500.
        panel->setMinimumWidth(platform::twipsToPixels(i % 2 == 0 && i < 6 ? 700 : 1500));
        // Only the caption panel (index 6) stretches to take the bar's spare width.
        bar->addWidget(panel, i == 6 ? 1 : 0);
        panels.append(panel);
    }
    QLabel* date = panels[7];
    QLabel* time = panels[8];
    auto tick = [date, time] {
        const QDateTime now = db::now();
        date->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
        time->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    };
    // Filled right away so the date and time show before the first second passes.
    tick();
    auto* clock = new QTimer(bar);
    QObject::connect(clock, &QTimer::timeout, bar, tick);
    clock->start(1000);
}

} // namespace common
