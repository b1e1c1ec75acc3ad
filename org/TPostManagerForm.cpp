/*
 * Runs the staff schedule window. A node chosen in the tree goes to listPosts, which stores the
 * department's ID and name; the create, rename and delete buttons all work on that stored pair.
 * Creating and renaming open TInputBoxForm. Deleting a post that has holders opens
 * TPostDeleteForm, which later calls relistPosts. openForRequester records the number and pointer
 * of a calling window. requester() reports that number only while the same window is still
 * registered under its name with that number. load reads the user's rights once, when the window
 * is first opened.
 */
#include "TPostManagerForm.h"

#include "DepartmentData.h"
#include "DepartmentTree.h"
#include "OrgCommon.h"
#include "PostData.h"
#include "TInputBoxForm.h"
#include "TPostDeleteForm.h"

#include "core/ListParts.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TPostManagerForm::TPostManagerForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Штатное расписание"));
    auto *layout = new QVBoxLayout(this);

    auto *panes = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *treeLabel = new QLabel(QStringLiteral("Укажите подразделение:"), this);
    DepartmentTree = new ::DepartmentTree(this, false, true);
    DepartmentTree->setObjectName(QStringLiteral("DepartmentTree"));
    treeLabel->setBuddy(DepartmentTree);
    left->addWidget(treeLabel);
    left->addWidget(DepartmentTree, 1);

    auto *right = new QVBoxLayout;
    auto *listLabel = new QLabel(QStringLiteral("Список должностей:"), this);
    PostList = new QListWidget(this);
    PostList->setObjectName(QStringLiteral("PostList"));
    listLabel->setBuddy(PostList);
    right->addWidget(listLabel);
    right->addWidget(PostList, 1);

    panes->addLayout(left, 1);
    panes->addLayout(right, 1);
    layout->addLayout(panes, 1);

    auto *buttons = new QHBoxLayout;
    NewPostBtn = new QPushButton(QStringLiteral("Создать"), this);
    NewPostBtn->setObjectName(QStringLiteral("NewPostBtn"));
    Org::setHint(NewPostBtn, QStringLiteral("Создание должности"),
                 QStringLiteral("Создаваемая штатная должность будет принадлежать указанному слева "
                                "подразделению. Количество одинаковых должностей в подразделении "
                                "определяется в момент создания и может быть изменено впоследствии."));
    RenamePostBtn = new QPushButton(QStringLiteral("Редактировать"), this);
    RenamePostBtn->setObjectName(QStringLiteral("RenamePostBtn"));
    Org::setHint(RenamePostBtn, QStringLiteral("Редактирование должности"),
                 QStringLiteral("Изменить наименование или параметры должности."));
    DelPostBtn = new QPushButton(QStringLiteral("Удалить"), this);
    DelPostBtn->setObjectName(QStringLiteral("DelPostBtn"));
    Org::setHint(DelPostBtn, QStringLiteral("Удаление должности"),
                 QStringLiteral("Удаление действующей должности, на которой находятся пользователи, "
                                "сопровождается диалоговым окном с предлагаемыми вариантами действий "
                                "в таком случае."));
    CloseBtn = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    buttons->addWidget(NewPostBtn);
    buttons->addWidget(RenamePostBtn);
    buttons->addWidget(DelPostBtn);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    layout->addLayout(buttons);

    StatusBar = addStatusBar(layout, this);

    // A null item is ignored, so the current list stays as it is.
    connect(DepartmentTree, &::DepartmentTree::nodeChosen, this, [this](QTreeWidgetItem *item) {
        if (item)
            listPosts(item->text(0));
    });
    // A refresh reloads the tree and also forgets the listed department through loadTree.
    connect(DepartmentTree, &::DepartmentTree::refreshRequested, this, &TPostManagerForm::loadTree);
    // A double click goes through RenamePostBtnClick, which checks the button's enabled state, so
    // without write rights it does nothing.
    connect(PostList, &QListWidget::itemDoubleClicked, this, &TPostManagerForm::RenamePostBtnClick);
    connect(NewPostBtn, &QPushButton::clicked, this, &TPostManagerForm::NewPostBtnClick);
    connect(RenamePostBtn, &QPushButton::clicked, this, &TPostManagerForm::RenamePostBtnClick);
    connect(DelPostBtn, &QPushButton::clicked, this, &TPostManagerForm::DelPostBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TPostManagerForm::CloseBtnClick);

    resize(640, 460);
}

TPostManagerForm *TPostManagerForm::open(TGenMDIForm *main) {
    // A second open returns the existing window without running load, so rights and tree are not
    // read again.
    if (auto *w = Org::existing<TPostManagerForm>(main, fixedName()))
        return w;
    return main->openChild<TPostManagerForm>(fixedName(), 1, [](TPostManagerForm *f) { f->load(); });
}

TPostManagerForm *TPostManagerForm::openForRequester(TGenMDIForm *main, int requesterNumber,
                                                     const QString &department) {
    TPostManagerForm *f = open(main);
    if (!f)
        return nullptr;
    // The latest caller is the one served; the window is kept so that a
    // number reused by another window after the caller closed gets nothing.
    f->m_requester = requesterNumber;
    // The pointer is cleared before the search, so a window from an earlier caller is not kept
    // when no open window has this number; requester() then returns 0.
    f->m_requesterWindow = nullptr;
    // The loop does not stop at the first match; if several windows share the number, the last one
    // listed is kept.
    for (TChildForm *w : main->childWindows())
        if (w->windowNumber() == requesterNumber)
            f->m_requesterWindow = w;
    // An empty department leaves the tree selection unchanged.
    if (!department.isEmpty())
        f->selectDepartment(department);
    return f;
}

TPostManagerForm *TPostManagerForm::find(TGenMDIForm *main) {
    // Gives nullptr for a null main form, and also when the window under the fixed name is not a
    // TPostManagerForm.
    return main ? qobject_cast<TPostManagerForm *>(main->findChildWindow(fixedName())) : nullptr;
}

int TPostManagerForm::requester() const {
    // The QPointer becomes null once the requester window is destroyed.
    if (!m_requester || !m_requesterWindow || !mainForm())
        return 0;
    // Both checks are needed: the window must still be the one registered under its own name, and
    // it must still carry the recorded number.
    const bool stillOpen =
        mainForm()->findChildWindow(m_requesterWindow->windowName()) == m_requesterWindow.data() &&
        m_requesterWindow->windowNumber() == m_requester;
    return stillOpen ? m_requester : 0;
}

QStringList TPostManagerForm::dependentFamilies() const {
    // Names the window families of the two dialogs this form opens.
    return {QStringLiteral("InputBoxForm"), QStringLiteral("PostDeleteForm")};
}

void TPostManagerForm::load() {
    // Rights are reloaded before the buttons are enabled; NewPostBtn is not gated here.
    session().LoadRights();
    RenamePostBtn->setEnabled(session().canWrite(QStringLiteral("PostManager")));
    DelPostBtn->setEnabled(session().canDelete(QStringLiteral("PostManager")));
    loadTree();
}

void TPostManagerForm::loadTree() {
    DepartmentTree->load();
    PostList->clear();
    // With the list emptied the department is forgotten as well, so NewPostBtnClick relists before
    // creating.
    m_departmentId = 0;
    m_departmentName.clear();
    StatusBar->setText(DepartmentTree->countText());
}

void TPostManagerForm::selectDepartment(const QString &name) {
    if (DepartmentTree->selectByName(name))
        listPosts(name);
}

void TPostManagerForm::relistPosts() {
    // This follows the tree's selection, not m_departmentName, so nothing happens when the tree
    // has no selected node.
    const QString department = DepartmentTree->selectedName();
    if (!department.isEmpty())
        listPosts(department);
}

void TPostManagerForm::listPosts(const QString &department) {
    PostList->clear();
    // An ID of 0 means the department name was not found.
    const int id = DepartmentData::idByName(department);
    if (!id) {
        // Forget the old department too, so nothing is created under it by mistake.
        m_departmentId = 0;
        m_departmentName.clear();
        StatusBar->clear();
        Msg::warning(QStringLiteral("Подразделение не найдено!"));
        return;
    }
    m_departmentId = id;
    m_departmentName = department;
    PostList->addItems(PostData::posts(id));
    showCount();
}

void TPostManagerForm::showCount() {
    StatusBar->setText(
        Org::countText(QStringLiteral("Количество штатных должностей в подразделении"), PostList->count()));
}

QString TPostManagerForm::selectedPost() const {
    const QList<QListWidgetItem *> items = PostList->selectedItems();
    // Only the first selected item counts; an empty string means nothing is selected.
    return items.isEmpty() ? QString() : items.first()->text();
}

void TPostManagerForm::NewPostBtnClick() {
    const QString department = DepartmentTree->selectedName();
    if (department.isEmpty())
        return;
    // Relisting makes m_departmentId belong to the selected department; if the lookup fails,
    // listPosts warns, zeroes the ID, and the next check stops here.
    if (department != m_departmentName)
        listPosts(department);
    if (!m_departmentId)
        return;
    TInputBoxForm::openCreate(mainForm(), m_departmentId, m_departmentName);
}

void TPostManagerForm::RenamePostBtnClick() {
    // The enabled check matters because a double click calls this method without going through the
    // button.
    if (!RenamePostBtn->isEnabled())
        return;
    const QString post = selectedPost();
    if (post.isEmpty() || !m_departmentId)
        return;
    // The post's current count is read from PostData, not from the list.
    TInputBoxForm::openRename(mainForm(), m_departmentId, post, PostData::postCount(m_departmentId, post));
}

void TPostManagerForm::DelPostBtnClick() {
    if (!DelPostBtn->isEnabled())
        return;
    const QString post = selectedPost();
    if (post.isEmpty() || !m_departmentId)
        return;
    // Only the first holder is passed on; the delete dialog takes the remaining holders one at a
    // time.
    const QList<PostData::Holder> holders = PostData::holders(m_departmentId, post);
    if (!holders.isEmpty()) {
        TPostDeleteForm::open(mainForm(), m_departmentId, post, holders.first());
        return;
    }
    if (!Msg::confirmDelete(QStringLiteral("Удаляемая должность не присвоена ни одному пользователю "
                                           "системы.\nДля подтверждения удаления нажмите — «Да».")))
        return;
    // Someone may have been given the post since it was listed as free.
    const PostData::Step step = PostData::hideIfFree(m_departmentId, post);
    // If the post has holders by now, nothing is deleted and the delete dialog opens for the first
    // of them.
    if (!step.rest.isEmpty()) {
        TPostDeleteForm::open(mainForm(), m_departmentId, post, step.rest.first());
        return;
    }
    // The row is removed locally instead of re-reading the list; deleting a QListWidgetItem takes
    // it out of its widget.
    const QList<QListWidgetItem *> items = PostList->findItems(post, Qt::MatchExactly);
    if (!items.isEmpty())
        delete items.first();
    showCount();
}

void TPostManagerForm::CloseBtnClick() {
    closeWindow();
}
