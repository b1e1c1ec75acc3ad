/*
 * Collects a set of posts from any number of departments for a calling window. WorkGroup and
 * WorkGroup_ID are parallel lists of the chosen names and IDs, and they are kept while the user
 * switches departments. Posts_ID holds the ID of each row of the list box, in row order. Checking
 * or unchecking a row adds or removes its pair. OKBtnClick writes the names and IDs, joined by
 * newlines, into the caller's slots.
 */
#include "TSelectPostWorkGroupForm.h"

#include "PostData.h"

#include "core/ListParts.h"
#include "core/TGenMDIForm.h"
#include "org/DepartmentTree.h"
#include "org/OrgCommon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TSelectPostWorkGroupForm::TSelectPostWorkGroupForm(TGenMDIForm *main, int callerNumber, int replyKind,
                                                   int column, int row)
    : TChildForm(main), m_kind(replyKind), m_column(column), m_row(row) {
    setCaller(callerNumber);
    auto *layout = new QVBoxLayout(this);
    CaptionBar = Org::addCaptionBar(layout, this, QString());

    auto *panes = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *treeLabel = new QLabel(QStringLiteral("Подразделение:"), this);
    TreeView = new ::DepartmentTree(this, false, false);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    treeLabel->setBuddy(TreeView);
    left->addWidget(treeLabel);
    left->addWidget(TreeView, 1);

    auto *right = new QVBoxLayout;
    auto *listLabel = new QLabel(QStringLiteral("Должности:"), this);
    PostListBox = new QListWidget(this);
    PostListBox->setObjectName(QStringLiteral("PostListBox"));
    listLabel->setBuddy(PostListBox);
    right->addWidget(listLabel);
    right->addWidget(PostListBox, 1);
    panes->addLayout(left, 1);
    panes->addLayout(right, 1);
    layout->addLayout(panes, 1);

    layout->addLayout(Org::actionRow(this, OKBtn, "OKBtn", QStringLiteral("Готово"), CancelBtn));
    StatusBar = addStatusBar(layout, this);

    connect(TreeView, &::DepartmentTree::nodeChosen, this, [this](QTreeWidgetItem *item) {
        if (item)
            listPosts(item->text(0));
    });
    connect(PostListBox, &QListWidget::itemChanged, this, &TSelectPostWorkGroupForm::PostListBoxItemChange);
    connect(OKBtn, &QPushButton::clicked, this, &TSelectPostWorkGroupForm::OKBtnClick);
    // Cancel closes without any reply to the caller.
    connect(CancelBtn, &QPushButton::clicked, this, &TChildForm::closeWindow);

    resize(620, 440);
}

TSelectPostWorkGroupForm *TSelectPostWorkGroupForm::open(TGenMDIForm *main, const QString &family,
                                                         int callerNumber, int replyKind,
                                                         const QStringList &names, const QList<int> &ids,
                                                         const QString &caption, const QString &heading,
                                                         int column, int row) {
    return main->openChild<TSelectPostWorkGroupForm>(
        main->MakeWindowName(family), 10,
        [&](TSelectPostWorkGroupForm *f) {
            f->setWindowTitle(caption);
            f->CaptionBar->setText(heading);
            // Names and IDs travel in pairs; a list shorter than the other is cut to match.
            const int n = int(std::min(names.size(), ids.size()));
            // For example, three names and two IDs keep only the first two of each.
            f->WorkGroup = names.mid(0, n);
            f->WorkGroup_ID = ids.mid(0, n);
            f->StatusBar->setText(QStringLiteral("Загрузка дерева подразделений..."));
            f->TreeView->load();
            // No department is selected at first, so the post list stays empty until the user
            // picks one.
            f->TreeView->clearSelectionAndCurrent();
            // The count shows the posts passed in before any user choice.
            f->showCount();
        },
        callerNumber, replyKind, column, row);
}

void TSelectPostWorkGroupForm::listPosts(const QString &department) {
    StatusBar->setText(QStringLiteral("Загрузка должностей..."));
    // The blocker stops itemChanged while rows are built and their check states set, so building
    // the list is not taken as user edits.
    const QSignalBlocker block(PostListBox);
    PostListBox->clear();
    Posts_ID.clear();
    for (const PostData::Post &p : PostData::departmentPosts(department)) {
        auto *item = new QListWidgetItem(p.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Posts chosen earlier, in this or another department, show up checked through their IDs.
        item->setCheckState(WorkGroup_ID.contains(p.id) ? Qt::Checked : Qt::Unchecked);
        PostListBox->addItem(item);
        // Posts_ID is appended in step with the rows, so row i has the ID Posts_ID[i].
        Posts_ID << p.id;
    }
    showCount();
}

void TSelectPostWorkGroupForm::PostListBoxItemChange(QListWidgetItem *item) {
    const int i = PostListBox->row(item);
    // A row outside Posts_ID is ignored.
    if (i < 0 || i >= Posts_ID.size())
        return;
    const int id = Posts_ID.at(i);
    const qsizetype at = WorkGroup_ID.indexOf(id);
    // A checked post is added only if its ID is not already there. Removal uses the same index in
    // both lists, so the pairs stay aligned; new pairs go to the end, in the order they were
    // chosen.
    if (item->checkState() == Qt::Checked && at < 0) {
        WorkGroup << item->text();
        WorkGroup_ID << id;
    } else if (item->checkState() != Qt::Checked && at >= 0) {
        WorkGroup.removeAt(at);
        WorkGroup_ID.removeAt(at);
    }
    showCount();
}

void TSelectPostWorkGroupForm::showCount() {
    StatusBar->setText(
        Org::countText(QStringLiteral("Количество выбранных должностей"), int(WorkGroup.size())));
}

void TSelectPostWorkGroupForm::OKBtnClick() {
    QStringList ids;
    for (int id : WorkGroup_ID)
        ids << QString::number(id);
    // An empty work group writes empty strings to both slots.
    replyToCaller(m_kind, WorkGroup.join(QLatin1Char('\n')));
    replyToCaller(m_kind + 1, ids.join(QLatin1Char('\n')));
    // Only for the route cell kind do the column and row also go to slots m_kind+2 and m_kind+3.
    if (m_kind == kRouteCellKind) {
        replyToCaller(m_kind + 2, QString::number(m_column));
        replyToCaller(m_kind + 3, QString::number(m_row));
    }
    closeWindow();
}
