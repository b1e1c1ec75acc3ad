/*
 * Edits the department tree: a DepartmentTree widget holds the nodes, and the buttons hand the
 * selected node's name to the department editor, the move picker or DepartmentData for deletion.
 * Rights are applied once on open, from the rights version read together with the tree, and enable
 * only rename, move and delete. Each of those handlers checks its button again, since a
 * double-click reaches RenameBtnClick directly. A successful delete removes the node in place
 * instead of reloading the tree. Search runs in a find dialog made on first use, kept between
 * searches and closed with the window.
 */
#include "TStructureEditForm.h"

#include "DepartmentData.h"
#include "DepartmentTree.h"
#include "OrgCommon.h"
#include "TDepartmentEditForm.h"
#include "TDepartmentFindDialog.h"
#include "TSelectDepartmentForm.h"
#include "core/ListParts.h"
#include "core/Msg.h"
#include "core/Session.h"
#include "core/TGenMDIForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kName = QStringLiteral("StructureEditForm");
const QString kManager = QStringLiteral("StructureManager");
} // namespace

TStructureEditForm::TStructureEditForm(TGenMDIForm *main) : TChildForm(main) {
    setWindowTitle(QStringLiteral("Структура подразделений"));
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Дерево подразделений:"), this);
    layout->addWidget(label);
    DepartmentTree_ = new DepartmentTree(this, false, true);
    label->setBuddy(DepartmentTree_);
    layout->addWidget(DepartmentTree_, 1);

    auto *buttons = new QHBoxLayout;
    auto makeButton = [&](QPushButton *&b, const char *name, const QString &caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
    };
    makeButton(AddBtn, "AddBtn", QStringLiteral("Создать"));
    makeButton(RenameBtn, "RenameBtn", QStringLiteral("Редактировать"));
    makeButton(MoveBtn, "MoveBtn", QStringLiteral("Переместить"));
    makeButton(DelBtn, "DelBtn", QStringLiteral("Удалить"));
    makeButton(FindBtn, "FindBtn", QStringLiteral("Найти"));
    buttons->addStretch();
    makeButton(CloseBtn, "CloseBtn", QStringLiteral("Закрыть"));
    layout->addLayout(buttons);
    StatusBar = addStatusBar(layout, this);

    Org::setHint(
        AddBtn, QStringLiteral("Создание нового подразделения"),
        QStringLiteral("Создаваемое подразделение будет являться дочерним по отношению к выделенному "
                       "родительскому подразделению."));
    Org::setHint(RenameBtn, QStringLiteral("Редактирование подразделения"),
                 QStringLiteral("Изменить наименование или параметры подразделения."));
    Org::setHint(
        MoveBtn, QStringLiteral("Перемещение подразделения"),
        QStringLiteral("Перенос ветки подразделений позволяет сменить родительское подразделение для всех "
                       "дочерних отделов, сохранив древовидную структуру.  "));
    Org::setHint(DelBtn, QStringLiteral("Удаление подразделения"),
                 QStringLiteral("Операция удаления подразделения допустима только при отсутствии дочерних "
                                "подразделений."));
    Org::setHint(
        FindBtn, QStringLiteral("Найти подразделение"),
        QStringLiteral("Поиск подразделения по наименованию осуществляется по всему дереву подразделений. "
                       "Достаточно ввести часть наименования."));

    connect(AddBtn, &QPushButton::clicked, this, &TStructureEditForm::AddBtnClick);
    connect(RenameBtn, &QPushButton::clicked, this, &TStructureEditForm::RenameBtnClick);
    connect(MoveBtn, &QPushButton::clicked, this, &TStructureEditForm::MoveBtnClick);
    connect(DelBtn, &QPushButton::clicked, this, &TStructureEditForm::DelBtnClick);
    connect(FindBtn, &QPushButton::clicked, this, &TStructureEditForm::FindBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, [this] { closeWindow(); });
    // A double-click goes through RenameBtnClick, which returns at once while the edit button is
    // disabled, so it opens nothing without write rights.
    connect(DepartmentTree_, &QTreeWidget::itemDoubleClicked, this, [this] { RenameBtnClick(); });
    // The tree can ask for its own reload; the count in the status bar is refreshed with it.
    connect(DepartmentTree_, &DepartmentTree::refreshRequested, this, &TStructureEditForm::reloadTree);
    resize(520, 560);
}

TStructureEditForm::~TStructureEditForm() {
    // The dialog is parented to this window; m_find is a QPointer, so if the dialog is already
    // gone this deletes null, which does nothing.
    delete m_find;
}

TStructureEditForm *TStructureEditForm::open(TGenMDIForm *main) {
    // An open structure window is brought back instead of opening a second one.
    if (auto *w = Org::existing<TStructureEditForm>(main, kName))
        return w;
    return main->openChild<TStructureEditForm>(kName, 0, [](TStructureEditForm *f) {
        // The tree is loaded before rights are applied, because applyRights takes the rights
        // version read with the tree.
        f->reloadTree();
        f->applyRights(f->DepartmentTree_->rightsVersion());
    });
}

TStructureEditForm *TStructureEditForm::current(TGenMDIForm *main) {
    return main ? qobject_cast<TStructureEditForm *>(main->findChildWindow(kName)) : nullptr;
}

void TStructureEditForm::applyRights(qint64 version) {
    // Rights are loaded at that version before the buttons are set; create and find are never
    // disabled here.
    session().LoadRights(version);
    RenameBtn->setEnabled(session().canWrite(kManager));
    MoveBtn->setEnabled(session().canWrite(kManager));
    DelBtn->setEnabled(session().canDelete(kManager));
}

void TStructureEditForm::reloadTree() {
    DepartmentTree_->load();
    StatusBar->setText(DepartmentTree_->countText());
}

QStringList TStructureEditForm::dependentFamilies() const {
    return {QStringLiteral("DepartmentEditForm"), QStringLiteral("SelectDepartmentForm")};
}

void TStructureEditForm::ReadReplies() {
    // A reply only returns focus to the tree; no reply slot is read.
    DepartmentTree_->setFocus();
}

void TStructureEditForm::closeEvent(QCloseEvent *e) {
    // The base handler may refuse the close, so the find dialog is closed only when this window
    // really closes.
    TChildForm::closeEvent(e);
    if (e->isAccepted() && m_find)
        m_find->close();
}

// With no selection the root is selected and returned, so create and edit act on the root; null
// comes back only for an empty tree.
QTreeWidgetItem *TStructureEditForm::selectedOrRoot() {
    QTreeWidgetItem *node = DepartmentTree_->selectedNode();
    if (!node) {
        node = DepartmentTree_->rootNode();
        if (node) {
            DepartmentTree_->setCurrentItem(node);
            node->setSelected(true);
        }
    }
    return node;
}

void TStructureEditForm::AddBtnClick() {
    QTreeWidgetItem *node = selectedOrRoot();
    if (!node)
        return;
    TDepartmentEditForm::openCreate(mainForm(), node->text(0));
}

void TStructureEditForm::RenameBtnClick() {
    if (!RenameBtn->isEnabled())
        return;
    QTreeWidgetItem *node = selectedOrRoot();
    if (!node)
        return;
    // The editor is told whether the node is the root.
    TDepartmentEditForm::openEdit(mainForm(), node->text(0), DepartmentTree_->isRoot(node));
}

void TStructureEditForm::MoveBtnClick() {
    if (!MoveBtn->isEnabled())
        return;
    QTreeWidgetItem *node = DepartmentTree_->selectedNode();
    // Unlike create and edit, move and delete need a selected node and never act on the root.
    if (!node || DepartmentTree_->isRoot(node))
        return;
    TSelectDepartmentForm::open(mainForm(), *DepartmentTree_, node);
}

void TStructureEditForm::DelBtnClick() {
    if (!DelBtn->isEnabled())
        return;
    QTreeWidgetItem *node = DepartmentTree_->selectedNode();
    if (!node || DepartmentTree_->isRoot(node))
        return;
    // The loaded tree is checked first, so the plain case is refused before the confirmation
    // prompt.
    if (node->childCount() > 0) {
        Msg::warning(QStringLiteral("Не следует удалять подразделение, содержащее дочерние отделы!"),
                     QStringLiteral("Логическая ошибка"));
        return;
    }
    if (!Msg::confirmDelete(QStringLiteral("Внимание! Вы действительно хотите удалить подразделение?")))
        return;
    // The children that count are those stored now: another workplace may have
    // added one since the tree was loaded.
    const DepartmentData::Outcome done = DepartmentData::hide(node->text(0));
    // Any refusal reloads the tree to match the store; only HasChildren shows a message.
    if (done != DepartmentData::Outcome::Done) {
        if (done == DepartmentData::Outcome::HasChildren)
            Msg::warning(QStringLiteral("Не следует удалять подразделение, содержащее дочерние отделы!"),
                         QStringLiteral("Логическая ошибка"));
        reloadTree();
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    // Deleting the item detaches it from its parent, so the childCount below no longer includes
    // it.
    delete node;
    // A parent left without children is drawn as a leaf now.
    if (parent && parent->childCount() == 0 && !DepartmentTree_->isRoot(parent))
        parent->setIcon(0, QIcon(QStringLiteral(":/icons/tree_leaf.png")));
    DepartmentTree_->clearSelectionAndCurrent();
    StatusBar->setText(DepartmentTree_->countText());
}

void TStructureEditForm::FindBtnClick() {
    if (!m_find) {
        m_find = new TDepartmentFindDialog(this);
        connect(m_find, &TDepartmentFindDialog::findRequested, this, &TStructureEditForm::findNext);
    }
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    // Centres the dialog over this window: a 520 by 560 window at (100, 50) places it at (100 +
    // 145/2, 50 + 419/2) = (172, 259) with integer division.
    m_find->move(topLeft.x() + (width() - 375) / 2, topLeft.y() + (height() - 141) / 2);
    m_find->show();
    m_find->raise();
    m_find->FindText->setFocus();
}

int TStructureEditForm::findIndex(const QStringList &names, int start, bool down, const QString &text,
                                  bool matchCase, bool wholeWord) {
    const int n = int(names.size());
    // An empty list has nothing to match.
    if (n == 0)
        return -1;
    // Without matchCase both the needle and each name are lowercased.
    const QString needle = matchCase ? text : text.toLower();
    for (int step = 1; step <= n; ++step) {
        // Begins one step past start and visits each index once, wrapping at both ends, so start
        // itself is examined last; adding n before the second modulo keeps a negative remainder in
        // range. With n = 5: down from 4 gives 0, 1, 2, 3, 4; up from 0 gives 4, 3, 2, 1, 0.
        const int i = ((start + (down ? step : -step)) % n + n) % n;
        const QString hay = matchCase ? names[i] : names[i].toLower();
        // A whole word follows a blank; the first word of a name counts too.
        const bool hit = wholeWord ? (hay.contains(QLatin1Char(' ') + needle) || hay.startsWith(needle))
                                   : hay.contains(needle);
        if (hit)
            return i;
    }
    // Reached after all n names failed.
    return -1;
}

bool TStructureEditForm::findNext(const QString &text, bool down, bool matchCase, bool wholeWord) {
    // Names are taken in the tree's display order, so down and up follow the order shown.
    const QList<QTreeWidgetItem *> nodes = DepartmentTree_->displayOrder();
    QStringList names;
    for (QTreeWidgetItem *item : nodes)
        names << item->text(0);
    QTreeWidgetItem *sel = DepartmentTree_->selectedNode();
    // Without a selection the start is the first node going down and the last going up; findIndex
    // examines that start last.
    const int start = sel ? int(nodes.indexOf(sel)) : (down ? 0 : int(nodes.size()) - 1);
    const int i = findIndex(names, start, down, text, matchCase, wholeWord);
    // A failed search closes the find dialog before the message.
    if (i < 0) {
        if (m_find)
            m_find->close();
        Msg::info(QStringLiteral("Поиск завершен."));
        return false;
    }
    // The match becomes the only selected node and is scrolled into view.
    DepartmentTree_->clearSelection();
    DepartmentTree_->setCurrentItem(nodes[i]);
    nodes[i]->setSelected(true);
    DepartmentTree_->scrollToItem(nodes[i]);
    return true;
}
