#pragma once
#include <QList>
#include <QString>
#include <QTreeWidget>

// The department tree as every window shows it: the visible departments of a
// scope, each under its parent, children sorted by name, fully expanded.
// Optionally headed by "(все подразделения)" and with "Обновить" (F5) in the
// context menu. Loading costs one statement however large the organisation.
class DepartmentTree : public QTreeWidget {
    Q_OBJECT
public:
    static QString allNodeText() { return QStringLiteral("(все подразделения)"); }

    explicit DepartmentTree(QWidget *parent = nullptr, bool withAllNode = false, bool withRefresh = false);

    // scope: a condition over department IDs ("ID=3 or ID=5"); empty = all.
    void load(const QString &scope = {});

    // The rights counter as read with the last load (Session::LoadRights),
    // so a window that loads its tree needs no statement of its own for it.
    qint64 rightsVersion() const { return m_rightsVersion; }

    // Departments shown, the root not counted (nor the all-node).
    int departmentCount() const;
    // "Всего подразделений:  <b>N</b>"
    QString countText() const;

    // Name of the selected node; empty with none selected or the all-node.
    QString selectedName() const;
    bool allNodeSelected() const;
    QTreeWidgetItem *selectedNode() const;
    // Selects (and makes current) the first node of that name in display order.
    bool selectByName(const QString &name);
    void selectAllNode();
    void clearSelectionAndCurrent();

    // The organisation root (the first department node), or nullptr.
    QTreeWidgetItem *rootNode() const;
    bool isRoot(const QTreeWidgetItem *item) const { return item && item == rootNode(); }
    QTreeWidgetItem *allNode() const { return m_allNode; }
    // Every node in display order (pre-order), the all-node included when present.
    QList<QTreeWidgetItem *> displayOrder() const;
    // Department names in display order, without the all-node.
    QStringList departmentNames() const;
    // 0 for a top-level node.
    static int depth(const QTreeWidgetItem *item);

    // Copies another tree's nodes (names, icons, shape).
    void copyFrom(const DepartmentTree &other);

signals:
    // "Обновить" in the context menu, or F5.
    void refreshRequested();
    // A node was chosen by click or by moving with the keyboard.
    void nodeChosen(QTreeWidgetItem *item);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void applyIcons(const QList<QTreeWidgetItem *> &tops) const;
    void showMenu(const QPoint &pos);

    bool m_withAll;
    bool m_withRefresh;
    QTreeWidgetItem *m_allNode = nullptr;
    qint64 m_rightsVersion = -1;
};
