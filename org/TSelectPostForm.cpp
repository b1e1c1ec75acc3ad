/*
 * Picks one post for a calling window. open loads the department tree for the given scope, and
 * choosing a node lists that department's posts in sorted order. SelectBtnClick looks up the
 * chosen post's ID in the listed department. It writes the name and the ID into the caller's reply
 * slots only when replySlot gives a slot and the ID is nonzero. The window closes after a
 * selection whether or not a reply was written.
 */
#include "TSelectPostForm.h"

#include "DepartmentTree.h"
#include "OrgCommon.h"
#include "PostData.h"

#include "core/Collate.h"
#include "core/ListParts.h"
#include "core/TGenMDIForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectPostForm::TSelectPostForm(TGenMDIForm *main, int callerNumber, int replyKind)
    : TChildForm(main), m_caller(callerNumber), m_kind(replyKind) {
    // Replies reach the caller through replyToCaller, using the caller number registered here.
    setCaller(callerNumber);
    setWindowTitle(QStringLiteral("Выбор должности"));
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QStringLiteral("Выбор должности"));

    auto *panes = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *treeLabel = new QLabel(QStringLiteral("Укажите подразделение:"), this);
    DepartmentTree = new ::DepartmentTree(this, false, false);
    DepartmentTree->setObjectName(QStringLiteral("DepartmentTree"));
    treeLabel->setBuddy(DepartmentTree);
    left->addWidget(treeLabel);
    left->addWidget(DepartmentTree, 1);

    auto *right = new QVBoxLayout;
    auto *listLabel = new QLabel(QStringLiteral("Выберите должность:"), this);
    PostList = new QListWidget(this);
    PostList->setObjectName(QStringLiteral("PostList"));
    const QString hint = QStringLiteral("Последовательный выбор подразделения, должности ускоряет процесс "
                                        "создания или поиска нужного пользователя...");
    listLabel->setToolTip(hint);
    PostList->setToolTip(hint);
    listLabel->setBuddy(PostList);
    right->addWidget(listLabel);
    right->addWidget(PostList, 1);

    panes->addLayout(left, 1);
    panes->addLayout(right, 1);
    layout->addLayout(panes, 1);

    layout->addLayout(Org::actionRow(this, SelectBtn, "SelectBtn", QStringLiteral("Выбрать"), CancelBtn));

    StatusBar = addStatusBar(layout, this);

    connect(DepartmentTree, &::DepartmentTree::nodeChosen, this, [this](QTreeWidgetItem *item) {
        if (item)
            listPosts(item->text(0));
    });
    connect(PostList, &QListWidget::itemDoubleClicked, this, &TSelectPostForm::SelectBtnClick);
    connect(SelectBtn, &QPushButton::clicked, this, &TSelectPostForm::SelectBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TSelectPostForm::CancelBtnClick);

    resize(600, 440);
}

TSelectPostForm *TSelectPostForm::open(TGenMDIForm *main, int callerNumber, int replyKind,
                                       const QString &scope, const QString &caption, const QString &family) {
    return main->openChild<TSelectPostForm>(
        main->MakeWindowName(family), 9,
        [&](TSelectPostForm *f) {
            if (!caption.isEmpty())
                f->setWindowTitle(caption);
            // The scope limits which departments the tree loads; the default is an empty scope.
            f->DepartmentTree->load(scope);
            f->StatusBar->setText(f->DepartmentTree->countText());
        },
        callerNumber, replyKind);
}

// Kinds 18, 39 and 53 return themselves, so kind 39 writes the name to slot 39 and the ID to slot
// 40; every other kind returns 0.
int TSelectPostForm::replySlot(int replyKind) {
    switch (replyKind) {
    case 18: // mission blank
    case 39: // registrar of a document
    case 53: // reports
        return replyKind;
    default:
        return 0;
    }
}

void TSelectPostForm::listPosts(const QString &department) {
    // The department is remembered so that SelectBtnClick looks up the ID in the department whose
    // posts are shown.
    m_department = department;
    PostList->clear();
    PostList->addItems(Collate::sorted(PostData::pickerPosts(department)));
    StatusBar->setText(
        Org::countText(QStringLiteral("Количество должностей в данном подразделении"), PostList->count()));
}

void TSelectPostForm::SelectBtnClick() {
    const QList<QListWidgetItem *> items = PostList->selectedItems();
    // With no selected post, or no department listed yet, the click does nothing and the window
    // stays open.
    if (items.isEmpty() || m_department.isEmpty())
        return;
    const QString post = items.first()->text();
    if (const int slot = replySlot(m_kind)) {
        // An ID of 0 skips both replies, so the caller never gets a name without its ID.
        if (const int id = PostData::pickerPostId(m_department, post)) {
            replyToCaller(slot, post);
            replyToCaller(slot + 1, QString::number(id));
        }
    }
    closeWindow();
}

void TSelectPostForm::CancelBtnClick() {
    closeWindow();
}
