#pragma once
#include "PeopleFilter.h"
#include <QStringList>

#include "UserData.h"
#include "core/TChildForm.h"

class DepartmentTree;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The user management window: users narrowed by department, post and a
// search text; create, edit, delete and import users. At most one is open.
class TUserManageForm : public TChildForm {
    Q_OBJECT
public:
    explicit TUserManageForm(TGenMDIForm *main);

    // Opens the window or brings the open one to the front.
    static TUserManageForm *open(TGenMDIForm *main);

    // Departments of the tree in display order, without the all-node.
    QStringList departmentNames() const;
    // Empty for "(все подразделения)" or no choice.
    QString chosenDepartment() const;
    // Empty for "(все должности)".
    QString chosenPost() const;
    // Selects the department in the tree, refills the post filter and the list.
    void showDepartment(const QString &name);

    void FormLoad();
    void DepartmentTreeChange();
    void PostFilterChange();
    void SearchBoxChange();
    void NewUserBtnClick();
    void EditUserBtnClick();
    void DelUserBtnClick();
    void ImportBtnClick();

    DepartmentTree *DepartmentTree_; // objectName "DepartmentTree"
    QComboBox *PostFilter;
    QLineEdit *SearchBox;
    QCheckBox *CaseSensitive;
    QListWidget *UserList;
    QPushButton *NewUserBtn;
    QPushButton *EditUserBtn;
    QPushButton *DelUserBtn;
    QPushButton *ImportBtn;
    QPushButton *CloseBtn;
    QLabel *StatusBar;

protected:
    QStringList dependentFamilies() const override;

private:
    // version: the rights counter as read with the tree.
    void applyRights(qint64 version);
    void reloadTree();
    void fillUserList();
    // Both at once, the filter back at every post: one statement.
    void fillPostFilterAndUsers();
    void setPostNames(const QStringList &names);
    void setUsers(const QList<UserData::Listed> &users);
    void showUsers();
    QString selectedUser() const;
    int selectedUserId() const; // 0 when none is selected

    PeopleFilter m_filter;
    QList<UserData::Listed> m_users; // the list as loaded, before the search narrows it
    QList<int> m_shownIds;           // the ID of each row of UserList
};
