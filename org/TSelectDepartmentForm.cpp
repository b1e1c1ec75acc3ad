/*
 * Moves a department, with its branch, under another department. open copies the structure
 * window's tree into this dialog and records the moved node's name, its position in display order
 * and its depth. MoveBtnClick refuses a target that is the node itself or lies in its branch as
 * shown. It then asks DepartmentData::moveBranch to make the move, which can also refuse. After a
 * move, or when the department is gone, the structure window reloads its tree and the dialog
 * closes.
 */
#include "TSelectDepartmentForm.h"

#include "DepartmentData.h"
#include "DepartmentTree.h"
#include "OrgCommon.h"
#include "TStructureEditForm.h"
#include "core/Msg.h"
#include "core/TGenMDIForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPair>
#include <QPushButton>
#include <QVBoxLayout>

TSelectDepartmentForm::TSelectDepartmentForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Перемещение подразделения"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Укажите целевое подразделение:"), this);
    layout->addWidget(label);
    DepartmentTree_ = new DepartmentTree(this);
    label->setBuddy(DepartmentTree_);
    layout->addWidget(DepartmentTree_, 1);
    layout->addLayout(Org::actionRow(this, MoveBtn, "MoveBtn", QStringLiteral("Переместить"), CancelBtn));
    connect(MoveBtn, &QPushButton::clicked, this, &TSelectDepartmentForm::MoveBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    resize(420, 480);
}

TSelectDepartmentForm *TSelectDepartmentForm::open(TGenMDIForm *main, const DepartmentTree &source,
                                                   QTreeWidgetItem *moved) {
    // m_position is an index in the source tree's display order, and MoveBtnClick compares it with
    // indexes in the copy's order, so copyFrom must keep that order.
    const QList<QTreeWidgetItem *> order = source.displayOrder();
    return main->openChild<TSelectDepartmentForm>(
        main->MakeWindowName(QStringLiteral("SelectDepartmentForm")), 0, [&](TSelectDepartmentForm *f) {
            f->m_name = moved->text(0);
            // indexOf gives -1 when the node is not in the order. The branch loop then starts at
            // 0, fails its i >= 1 test and checks nothing.
            f->m_position = int(order.indexOf(moved));
            f->m_depth = DepartmentTree::depth(moved);
            f->setWindowTitle(QStringLiteral("Перемещение подразделения: ") + f->m_name);
            f->DepartmentTree_->copyFrom(source);
        });
}

void TSelectDepartmentForm::MoveBtnClick() {
    QTreeWidgetItem *target = DepartmentTree_->selectedNode();
    if (!target)
        return;
    const QList<QTreeWidgetItem *> order = DepartmentTree_->displayOrder();
    const int targetPos = int(order.indexOf(target));
    // Choosing the moved department itself does nothing.
    if (targetPos == m_position)
        return;
    // The branch as shown, to refuse at once; the levels are taken from the
    // tree as stored when the move is written.
    bool inBranch = false;
    // The branch is the run of nodes after the moved one that are deeper than it. Example: moved
    // node at position 3 with depth 1, followed by positions 4 (depth 2), 5 (depth 3) and 6 (depth
    // 1). The branch is 4 and 5, so target 5 is refused and target 6 is allowed.
    for (int i = m_position + 1; i >= 1 && i < order.size() && DepartmentTree::depth(order[i]) > m_depth; ++i)
        inBranch = inBranch || i == targetPos;
    const QString refused = QStringLiteral("Логически недопустимо в одном подразделении переносить "
                                           "родительский отдел в дочерний со всеми его разветвлениями!\n"
                                           "Действие отменено.");
    if (inBranch) {
        Msg::warning(refused, QStringLiteral("Логическая ошибка"));
        return;
    }
    // The move is made by department names, not by tree items.
    const DepartmentData::Outcome done = DepartmentData::moveBranch(m_name, target->text(0));
    if (done == DepartmentData::Outcome::IntoOwnBranch) {
        Msg::warning(refused, QStringLiteral("Логическая ошибка"));
        return;
    }
    // A missing department is reported, but the tree is still reloaded and the dialog closed, so
    // the stored structure is shown.
    if (done == DepartmentData::Outcome::Gone)
        Msg::warning(QStringLiteral("Подразделение не найдено!"));
    if (TStructureEditForm *s = TStructureEditForm::current(mainForm()))
        s->reloadTree();
    closeWindow();
}
