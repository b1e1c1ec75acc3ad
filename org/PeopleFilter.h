#pragma once
#include <QString>
#include <QStringList>

class DepartmentTree;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

// The panel the user list and the people pickers share: the department tree
// with "(все подразделения)" on the left; the post filter, the search box
// with its case option and the list of names on the right.
struct PeopleFilter {
    DepartmentTree *tree = nullptr;
    QComboBox *postFilter = nullptr;
    QLineEdit *searchBox = nullptr;
    QCheckBox *caseSensitive = nullptr;
    QListWidget *list = nullptr;

    // Builds the panel into the layout; the labels are each window's own.
    static PeopleFilter build(QWidget *owner, QBoxLayout *layout, const QString &treeLabel,
                              const QString &searchLabel, bool withRefresh);
    // The names that contain the search text, all of them while the box is empty.
    QStringList matching(const QStringList &names) const;
    bool matches(const QString &name) const;
};
