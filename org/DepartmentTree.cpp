#include "DepartmentTree.h"

#include "OrgCommon.h"
#include "PeopleData.h"
#include "core/Collate.h"
#include "core/Db.h"
#include "core/Session.h"

#include <QAction>
#include <QFont>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <stdexcept>

namespace {

// Position path of a node from the top (indexes at each level): comparing
// paths lexicographically compares display order.
// Index path of a node in a tree still being built, whose top-level nodes
// are listed in tops.
QList<int> pathOf(const QTreeWidgetItem *item, const QList<QTreeWidgetItem *> &tops) {
    QList<int> p;
    while (item) {
        const QTreeWidgetItem *parent = item->parent();
        const int idx = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem *>(item))
                               : int(tops.indexOf(const_cast<QTreeWidgetItem *>(item)));
        p.prepend(idx);
        item = parent;
    }
    return p;
}

void collect(QTreeWidgetItem *item, QList<QTreeWidgetItem *> &out) {
    out << item;
    for (int i = 0; i < item->childCount(); ++i)
        collect(item->child(i), out);
}

QTreeWidgetItem *cloneDeep(const QTreeWidgetItem *src) {
    auto *copy = new QTreeWidgetItem;
    copy->setText(0, src->text(0));
    copy->setIcon(0, src->icon(0));
    copy->setTextAlignment(0, Qt::Alignment(src->textAlignment(0)));
    for (int i = 0; i < src->childCount(); ++i)
        copy->addChild(cloneDeep(src->child(i)));
    return copy;
}

} // namespace

DepartmentTree::DepartmentTree(QWidget *parent, bool withAllNode, bool withRefresh)
    : QTreeWidget(parent), m_withAll(withAllNode), m_withRefresh(withRefresh) {
    setObjectName(QStringLiteral("DepartmentTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    // Long names scroll sideways instead of being cut at the pane's edge.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setRootIsDecorated(true);
    // Every node is one line of the same face with an icon of one size: the
    // view measures one row instead of each of thousands.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Every department tree draws its nodes in the same small face.
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &DepartmentTree::showMenu);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { emit nodeChosen(item); });
    if (withRefresh) {
        auto *refresh = new QAction(QStringLiteral("Обновить"), this);
        refresh->setObjectName(QStringLiteral("RefreshAction"));
        refresh->setShortcut(Qt::Key_F5);
        refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(refresh, &QAction::triggered, this, &DepartmentTree::refreshRequested);
        addAction(refresh);
    }
}

void DepartmentTree::load(const QString &scope) {
    // The scope is spliced into the statement: it must be what the program
    // builds from integers, whoever passes it.
    if (!PeopleData::isIdCondition(scope))
        throw std::invalid_argument("malformed department scope");
    clear();
    m_allNode = nullptr;
    // One statement of narrow rows: each visible department of the scope with
    // its parent's ID, then (KIND 1) every other department that is a parent
    // of one of them, hidden ones too, for its name. The parent's name is not
    // joined to each row: a second wide column halves the rows the server
    // sends per round trip.
    QString inScope = QStringLiteral("C.VISIBLE=1");
    QString outOfScope = QStringLiteral("coalesce(P.VISIBLE, 0)<>1");
    // The scope is "ID=3 or ID=5", checked above; here it speaks of C or P.
    if (!scope.isEmpty()) {
        inScope = QStringLiteral("(") +
                  QString(scope).replace(QStringLiteral("ID="), QStringLiteral("C.ID=")) +
                  QStringLiteral(") and ") + inScope;
        outOfScope = QStringLiteral("not (coalesce(P.VISIBLE, 0)=1 and (") +
                     QString(scope).replace(QStringLiteral("ID="), QStringLiteral("P.ID=")) +
                     QStringLiteral("))");
    }
    const QString sql =
        QStringLiteral("select C.ID, C.NAME, C.PARENT_ID, C.N_LEVEL, 0 as KIND from DEPARTMENT C where %1\n"
                       "union all\n"
                       "select P.ID, P.NAME, cast(null as integer), cast(null as integer), 1 from DEPARTMENT "
                       "P where %2\n"
                       "and exists (select 1 from DEPARTMENT C where C.PARENT_ID=P.ID and %1)\n"
                       "union all\n"
                       "select %3, null, null, null, 2 from RDB$DATABASE\n"
                       "order by 5, 4, 1")
            .arg(inScope, outOfScope, Session::rightsVersionColumn());
    const Rows rows = Db::select(sql);
    // Every parent's name, whether it is shown or not; the last row (KIND 2)
    // carries the rights counter instead.
    QHash<int, QString> names;
    names.reserve(rows.size());
    for (const Row r : rows) {
        if (r.toInt(QStringLiteral("KIND")) == 2)
            m_rightsVersion = r.value(QStringLiteral("ID")).toLongLong();
        else
            names.insert(r.toInt(QStringLiteral("ID")), r.str(QStringLiteral("NAME")));
    }

    // The nodes are built and sorted away from the widget and handed to it
    // at once: a node added to a shown tree costs the view an update each.
    QList<QTreeWidgetItem *> tops;
    if (m_withAll) {
        m_allNode = new QTreeWidgetItem(QStringList(allNodeText()));
        m_allNode->setTextAlignment(0, Qt::AlignCenter);
        tops << m_allNode;
    }
    // Nodes by text; a name shown more than once resolves to the node that
    // comes first in display order at that moment.
    QHash<QString, QList<QTreeWidgetItem *>> byText;
    if (m_allNode)
        byText[m_allNode->text(0)] << m_allNode;
    auto firstInDisplayOrder = [&tops](const QList<QTreeWidgetItem *> &nodes) {
        QTreeWidgetItem *best = nodes.first();
        if (nodes.size() == 1)
            return best;
        QList<int> bestPath = pathOf(best, tops);
        for (int i = 1; i < nodes.size(); ++i) {
            const QList<int> p = pathOf(nodes[i], tops);
            if (p < bestPath) {
                best = nodes[i];
                bestPath = p;
            }
        }
        return best;
    };
    QTreeWidgetItem *current = nullptr;
    for (const Row r : rows) {
        if (r.toInt(QStringLiteral("KIND")) != 0)
            break; // the parents' rows come last
        // A parent that is no department at all reads as an empty name, as
        // does none.
        const QString parentName = r.isNull(QStringLiteral("PARENT_ID"))
                                       ? QString()
                                       : names.value(r.toInt(QStringLiteral("PARENT_ID")));
        const auto it = byText.constFind(parentName);
        if (it != byText.constEnd() && !it->isEmpty())
            current = firstInDisplayOrder(*it);
        QTreeWidgetItem *node = current ? new QTreeWidgetItem(current) : new QTreeWidgetItem();
        if (!current)
            tops << node;
        node->setText(0, r.str("NAME"));
        node->setTextAlignment(0, Qt::AlignCenter);
        byText[node->text(0)] << node;
    }
    // The all-node heads the list whatever the sort makes of the others.
    if (m_allNode)
        tops.removeFirst();
    Collate::sortItems(tops);
    if (m_allNode)
        tops.prepend(m_allNode);
    applyIcons(tops);
    addTopLevelItems(tops);
    expandAll();
    clearSelectionAndCurrent();
}

// Set before the nodes reach the widget: an icon set on a shown node makes
// the view measure its rows again, once for every node.
void DepartmentTree::applyIcons(const QList<QTreeWidgetItem *> &tops) const {
    static const QIcon all(QStringLiteral(":/icons/tree_all.png"));
    static const QIcon root(QStringLiteral(":/icons/tree_root.png"));
    static const QIcon node(QStringLiteral(":/icons/tree_node.png"));
    static const QIcon leaf(QStringLiteral(":/icons/tree_leaf.png"));
    QTreeWidgetItem *r = nullptr;
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItem *top : tops) {
        if (!r && top != m_allNode)
            r = top;
        collect(top, items);
    }
    for (QTreeWidgetItem *item : std::as_const(items)) {
        if (item == m_allNode)
            item->setIcon(0, all);
        else if (item == r)
            item->setIcon(0, root);
        else
            item->setIcon(0, item->childCount() > 0 ? node : leaf);
    }
}

int DepartmentTree::departmentCount() const {
    int n = int(displayOrder().size()) - 1;
    if (m_allNode)
        --n;
    return qMax(0, n);
}

QString DepartmentTree::countText() const {
    return Org::countText(QStringLiteral("Всего подразделений"), departmentCount());
}

QTreeWidgetItem *DepartmentTree::selectedNode() const {
    const QList<QTreeWidgetItem *> sel = selectedItems();
    return sel.isEmpty() ? nullptr : sel.first();
}

QString DepartmentTree::selectedName() const {
    QTreeWidgetItem *n = selectedNode();
    return n && n != m_allNode ? n->text(0) : QString();
}

bool DepartmentTree::allNodeSelected() const {
    return m_allNode && selectedNode() == m_allNode;
}

bool DepartmentTree::selectByName(const QString &name) {
    for (QTreeWidgetItem *item : displayOrder())
        if (item != m_allNode && item->text(0) == name) {
            setCurrentItem(item);
            item->setSelected(true);
            scrollToItem(item);
            return true;
        }
    return false;
}

void DepartmentTree::selectAllNode() {
    if (m_allNode) {
        setCurrentItem(m_allNode);
        m_allNode->setSelected(true);
    }
}

void DepartmentTree::clearSelectionAndCurrent() {
    // Without a current item the first key press would pick one silently.
    setCurrentItem(nullptr);
    clearSelection();
}

QTreeWidgetItem *DepartmentTree::rootNode() const {
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (topLevelItem(i) != m_allNode)
            return topLevelItem(i);
    return nullptr;
}

QList<QTreeWidgetItem *> DepartmentTree::displayOrder() const {
    QList<QTreeWidgetItem *> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        collect(topLevelItem(i), out);
    return out;
}

QStringList DepartmentTree::departmentNames() const {
    QStringList out;
    for (QTreeWidgetItem *item : displayOrder())
        if (item != m_allNode)
            out << item->text(0);
    return out;
}

int DepartmentTree::depth(const QTreeWidgetItem *item) {
    int d = 0;
    for (const QTreeWidgetItem *p = item ? item->parent() : nullptr; p; p = p->parent())
        ++d;
    return d;
}

void DepartmentTree::copyFrom(const DepartmentTree &other) {
    clear();
    m_allNode = nullptr;
    for (int i = 0; i < other.topLevelItemCount(); ++i) {
        QTreeWidgetItem *copy = cloneDeep(other.topLevelItem(i));
        addTopLevelItem(copy);
        if (other.topLevelItem(i) == other.m_allNode)
            m_allNode = copy;
    }
    expandAll();
    clearSelectionAndCurrent();
}

void DepartmentTree::keyPressEvent(QKeyEvent *e) {
    QTreeWidgetItem *before = currentItem();
    QTreeWidget::keyPressEvent(e);
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        if (currentItem() && currentItem() != before) {
            currentItem()->setSelected(true);
            emit nodeChosen(currentItem());
        }
        break;
    default:
        break;
    }
}

void DepartmentTree::showMenu(const QPoint &pos) {
    QMenu menu(this);
    menu.addAction(QStringLiteral("Раскрыть все"), this, &QTreeWidget::expandAll);
    menu.addAction(QStringLiteral("Свернуть все"), this, &QTreeWidget::collapseAll);
    if (m_withRefresh) {
        menu.addSeparator();
        for (QAction *a : actions())
            if (a->objectName() == QLatin1String("RefreshAction"))
                menu.addAction(a);
    }
    menu.exec(viewport()->mapToGlobal(pos));
}
