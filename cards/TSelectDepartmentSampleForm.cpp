/*
 * Picks a department for a department field from a tree of one scope. shared() keeps one instance
 * of the main window in a QPointer, so a deleted one is made again on next use. load() fills the
 * tree and clears selection, so nothing is preselected, and a double-click acts as OK.
 */
#include "TSelectDepartmentSampleForm.h"

#include "core/TGenMDIForm.h"
#include "org/DepartmentData.h"
#include "org/DepartmentTree.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

TSelectDepartmentSampleForm *TSelectDepartmentSampleForm::shared() {
    static QPointer<TSelectDepartmentSampleForm> instance;
    if (!instance)
        instance = new TSelectDepartmentSampleForm(TGenMDIForm::instance());
    return instance;
}

TSelectDepartmentSampleForm::TSelectDepartmentSampleForm(QWidget *parent)
    : SamplePicker(parent, QStringLiteral("Выбор подразделения")) {
    setObjectName(QStringLiteral("SelectDepartmentSampleForm"));
    auto *label = new QLabel(QStringLiteral("Выберите подразделение:"), this);
    DepartmentTree = new ::DepartmentTree(this, false, false);
    DepartmentTree->setObjectName(QStringLiteral("DepartmentTree"));
    label->setBuddy(DepartmentTree);
    body()->addWidget(label);
    body()->addWidget(DepartmentTree, 1);
    connect(DepartmentTree, &QTreeWidget::itemDoubleClicked, this, [this] { OKBtnClick(); });
    resize(420, 460);
}

void TSelectDepartmentSampleForm::load(const QString &scope) {
    StatusBar->setText(QStringLiteral("Загрузка дерева подразделений..."));
    DepartmentTree->load(scope);
    DepartmentTree->clearSelectionAndCurrent();
    StatusBar->setText(DepartmentTree->countText());
    DepartmentTree->setFocus();
}

bool TSelectDepartmentSampleForm::resolve(int &id, QString &name) {
    name = DepartmentTree->selectedName();
    if (name.isEmpty())
        return false;
    // The ID is looked up from the selected name, not the tree item, and an ID of 0 counts as
    // nothing chosen.
    id = DepartmentData::idByName(name);
    return id != 0;
}
