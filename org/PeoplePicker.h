#pragma once
#include "PeopleFilter.h"
#include <QStringList>

#include "core/TChildForm.h"

class DepartmentTree;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidgetItem;

// What the employee picker and the work-group picker share: the department
// tree limited by a scope, the post filter, the search box and the user list.
// Choosing a node costs two statements (posts, users), choosing a post one;
// the search filters the loaded names in memory.
class PeoplePicker : public TChildForm {
    Q_OBJECT
public:
    static QString allPostsText() { return QStringLiteral("(все должности)"); }

    QLabel *CaptionBar;
    DepartmentTree *DepartmentTree_;
    QComboBox *PostFilter;
    QLineEdit *SearchBox;
    QCheckBox *CaseSensitive;
    QListWidget *UserList;
    QLabel *StatusBar;

    DepartmentTree *tree() const { return DepartmentTree_; }
    QString scope() const { return m_scope; }
    QString postCondition() const { return m_postCondition; }
    int callerNumber() const { return m_caller; }
    int replyKind() const { return m_kind; }
    // Names read by the last refill, before the search narrows them.
    QStringList loadedNames() const { return m_names; }

    void DepartmentTreeClick(QTreeWidgetItem *item);
    void PostFilterChange(int index);
    void SearchBoxChange();

protected:
    PeoplePicker(TGenMDIForm *main, const QString &captionBar);

    // Caller's inputs, given before the tree loads.
    void setInputs(int callerNumber, int replyKind, const QString &scope, const QString &postCondition);
    void loadTree();
    // Buttons of the derived window go here, right-aligned.
    QHBoxLayout *buttonRow() const { return m_buttons; }

    // Puts the names (already filtered) into the list.
    virtual void fillItems(const QStringList &names) = 0;
    virtual void showCount() = 0;

private:
    void refillPosts();
    void refillUsers();
    void applySearch();

    QHBoxLayout *m_buttons;
    PeopleFilter m_filter;
    int m_caller = 0;
    int m_kind = 0;
    QString m_scope;
    QString m_postCondition;
    QString m_department; // empty for "(все подразделения)"
    bool m_nodeChosen = false;
    QStringList m_names;
};
