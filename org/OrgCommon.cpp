#include "OrgCommon.h"

#include <QBoxLayout>
#include <QFont>
#include <QHBoxLayout>
#include <QPushButton>

namespace Org {

QString countText(const QString &label, int n) {
    return label + QStringLiteral(":  <b>") + QString::number(n) + QStringLiteral("</b>");
}

void setHint(QWidget *w, const QString &title, const QString &text) {
    w->setToolTip(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b><br>") +
                  text.toHtmlEscaped());
}

QLabel *addStatusBar(QBoxLayout *layout, QWidget *owner) {
    auto *l = new QLabel(owner);
    l->setObjectName(QStringLiteral("StatusBar"));
    l->setTextFormat(Qt::RichText);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumHeight(20);
    l->setContentsMargins(4, 1, 4, 1);
    layout->addWidget(l);
    return l;
}

QLabel *addCaptionBar(QBoxLayout *layout, QWidget *owner, const QString &text) {
    auto *l = new QLabel(text, owner);
    l->setObjectName(QStringLiteral("CaptionBar"));
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 1);
    l->setFont(f);
    l->setStyleSheet(
        QStringLiteral("QLabel#CaptionBar { background: #dfe8f3; color: #1f3b5c; padding: 4px; }"));
    layout->addWidget(l);
    return l;
}

QHBoxLayout *actionRow(QWidget *owner, QPushButton *&action, const char *actionName, const QString &caption,
                       QPushButton *&cancel) {
    auto *row = new QHBoxLayout;
    row->addStretch();
    action = new QPushButton(caption, owner);
    action->setObjectName(QString::fromLatin1(actionName));
    cancel = new QPushButton(QStringLiteral("Отмена"), owner);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    row->addWidget(action);
    row->addWidget(cancel);
    return row;
}

} // namespace Org
