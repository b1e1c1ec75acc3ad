#pragma once
#include <QStringList>

#include "SamplePicker.h"
#include "org/PeopleFilter.h"

class DepartmentTree;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QTreeWidgetItem;

// Chooses a user of the document scope for a user field: a department (or
// all of them), optionally a post, and a search within the names listed.
class TSelectUserSampleForm : public SamplePicker {
    Q_OBJECT
public:
    static QString allPostsText() { return QStringLiteral("(все должности)"); }
    static TSelectUserSampleForm *shared();
    explicit TSelectUserSampleForm(QWidget *parent = nullptr);
    void load(const QString &scope) override;

    void DepartmentTreeClick(QTreeWidgetItem *item);
    void PostComboBoxChange();
    void SearchUserEditChange();

    ::DepartmentTree *DepartmentTree;
    QComboBox *PostComboBox;
    QLineEdit *SearchUserEdit;
    QCheckBox *RegNeedCheck;
    QListWidget *UsersListBox;

protected:
    bool resolve(int &id, QString &name) override;

private:
    void refillUsers();
    PeopleFilter m_filter;
    QString m_scope;
    QString m_department; // empty for "(все подразделения)"
    bool m_nodeChosen = false;
    QStringList m_names;
};
