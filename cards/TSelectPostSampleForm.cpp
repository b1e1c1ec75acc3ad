/*
 * Lets the user pick a department in a tree and then a post from that department, and hands the
 * chosen post's name and id back through resolve. shared() keeps one window under the main window
 * and creates it again once it has been destroyed. load resets the form for a scope and reloads
 * the tree. Choosing a tree node calls listPosts, which records the department and fills the post
 * list. Double-clicking a post acts as the OK button.
 */
#include "TSelectPostSampleForm.h"

#include "core/Collate.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/OrgCommon.h"
#include "org/PostData.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

TSelectPostSampleForm *TSelectPostSampleForm::shared() {
    // QPointer becomes null when the form is destroyed, so the next call builds a new form instead
    // of returning a dangling pointer.
    static QPointer<TSelectPostSampleForm> instance;
    if (!instance)
        instance = new TSelectPostSampleForm(TGenMDIForm::instance());
    return instance;
}

TSelectPostSampleForm::TSelectPostSampleForm(QWidget *parent)
    : SamplePicker(parent, QStringLiteral("Выбор должности")) {
    setObjectName(QStringLiteral("SelectPostSampleForm"));
    const QString hint = QStringLiteral("Последовательный выбор подразделения, должности ускоряет процесс "
                                        "создания или поиска нужного пользователя...");
    auto *panes = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *treeLabel = new QLabel(QStringLiteral("Укажите подразделение:"), this);
    treeLabel->setToolTip(hint);
    // The leading :: names the tree class, because the member has the same name as the class.
    DepartmentTree = new ::DepartmentTree(this, false, false);
    DepartmentTree->setObjectName(QStringLiteral("DepartmentTree"));
    treeLabel->setBuddy(DepartmentTree);
    left->addWidget(treeLabel);
    // Stretch factor 1 gives the tree the height the label does not use.
    left->addWidget(DepartmentTree, 1);
    auto *right = new QVBoxLayout;
    auto *listLabel = new QLabel(QStringLiteral("Выберите должность:"), this);
    listLabel->setToolTip(hint);
    PostListBox = new QListWidget(this);
    PostListBox->setObjectName(QStringLiteral("PostListBox"));
    listLabel->setBuddy(PostListBox);
    right->addWidget(listLabel);
    right->addWidget(PostListBox, 1);
    // Equal stretch on both columns splits the width evenly between the tree and the post list.
    panes->addLayout(left, 1);
    panes->addLayout(right, 1);
    body()->addLayout(panes, 1);

    // nodeChosen covers the click and the moves by keyboard.
    connect(DepartmentTree, &::DepartmentTree::nodeChosen, this, [this](QTreeWidgetItem *item) {
        // A null item names no department, so the post list is left as it was.
        if (item)
            listPosts(item->text(0));
    });
    connect(PostListBox, &QListWidget::itemDoubleClicked, this, [this] { OKBtnClick(); });
    resize(620, 460);
}

void TSelectPostSampleForm::load(const QString &scope) {
    // Clearing the department makes resolve refuse until a department is chosen again.
    m_department.clear();
    PostListBox->clear();
    StatusBar->setText(QStringLiteral("Загрузка дерева подразделений..."));
    DepartmentTree->load(scope);
    // With nothing preselected, the post list stays empty until the user picks a department.
    DepartmentTree->clearSelectionAndCurrent();
    StatusBar->setText(DepartmentTree->countText());
    DepartmentTree->setFocus();
}

void TSelectPostSampleForm::listPosts(const QString &department) {
    StatusBar->setText(QStringLiteral("Загрузка должностей..."));
    m_department = department;
    PostListBox->clear();
    // This replaces the previous department's posts and sorts them with Collate before they are
    // shown.
    PostListBox->addItems(Collate::sorted(PostData::pickerPosts(department)));
    StatusBar->setText(
        Org::countText(QStringLiteral("Количество должностей в данном подразделении"), PostListBox->count()));
}

bool TSelectPostSampleForm::resolve(int &id, QString &name) {
    QListWidgetItem *item = PostListBox->currentItem();
    // The current item alone is not enough; it must also be selected, and a department must have
    // been chosen.
    if (!item || !item->isSelected() || m_department.isEmpty())
        return false;
    name = item->text();
    // The id is looked up from the department and the post name together. An id of 0 means no
    // match, so resolve fails.
    id = PostData::pickerPostId(m_department, name);
    return id != 0;
}
