/*
 * Builds the widgets that organisation windows share, each created with owner as its parent and,
 * except for the action row, added to the caller's layout. addManagerBody returns its
 * label-list-buttons body and status bar together in ManagerBody so the window can connect them.
 */
#include "OrgCommon.h"

#include "core/ListParts.h"

#include <QBoxLayout>
#include <QFont>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace Org {

QString countText(const QString &label, int n) {
    return label + QStringLiteral(":  <b>") + QString::number(n) + QStringLiteral("</b>");
}

void setHint(QWidget *w, const QString &title, const QString &text) {
    // Title and text are escaped, so any markup in them shows as literal characters.
    w->setToolTip(QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b><br>") +
                  text.toHtmlEscaped());
}

ManagerBody addManagerBody(QBoxLayout *layout, QWidget *owner, const QString &labelText, const char *listName,
                           const QList<std::pair<const char *, QString>> &extraButtons) {
    ManagerBody m;
    auto *label = new QLabel(labelText, owner);
    layout->addWidget(label);

    auto *body = new QHBoxLayout;
    m.list = new QListWidget(owner);
    m.list->setObjectName(QString::fromLatin1(listName));
    m.list->setSelectionMode(QAbstractItemView::SingleSelection);
    // A mnemonic in the label text moves focus to the list.
    label->setBuddy(m.list);
    body->addWidget(m.list, 1);

    auto *buttons = new QVBoxLayout;
    auto button = [owner, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, owner);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    m.newBtn = button("NewBtn", QStringLiteral("Создать"));
    m.editBtn = button("EditBtn", QStringLiteral("Редактировать"));
    m.renameBtn = button("RenameBtn", QStringLiteral("Переименовать"));
    m.deleteBtn = button("DeleteBtn", QStringLiteral("Удалить"));
    // Extra buttons sit between Удалить and the stretch, in the order given.
    for (const auto &[name, caption] : extraButtons)
        m.extra << button(name, caption);
    // The stretch pushes Закрыть to the bottom of the column.
    buttons->addStretch();
    m.closeBtn = button("CloseBtn", QStringLiteral("Закрыть"));
    body->addLayout(buttons);
    // Stretch factor 1 gives the list and buttons the height left over by the label and status
    // bar.
    layout->addLayout(body, 1);
    m.statusBar = addStatusBar(layout, owner);
    return m;
}

QLabel *addCaptionBar(QBoxLayout *layout, QWidget *owner, const QString &text) {
    auto *l = new QLabel(text, owner);
    l->setObjectName(QStringLiteral("CaptionBar"));
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 1);
    l->setFont(f);
    // The selector names CaptionBar, so these colours apply to this label and not to every QLabel
    // under the owner.
    l->setStyleSheet(
        QStringLiteral("QLabel#CaptionBar { background: #dfe8f3; color: #1f3b5c; padding: 4px; }"));
    layout->addWidget(l);
    return l;
}

QHBoxLayout *actionRow(QWidget *owner, QPushButton *&action, const char *actionName, const QString &caption,
                       QPushButton *&cancel) {
    auto *row = new QHBoxLayout;
    // The leading stretch right-aligns both buttons; the row is not added anywhere, so the caller
    // must place it in a layout.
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
