#pragma once
#include "core/TChildForm.h"

class DepartmentTree;
class QPushButton;
class QTreeWidgetItem;

// Moves a department with its whole branch under another department.
class TSelectDepartmentForm : public TChildForm {
    Q_OBJECT
public:
    explicit TSelectDepartmentForm(TGenMDIForm *main);
    // source: the structure window's tree; moved: the node to move.
    static TSelectDepartmentForm *open(TGenMDIForm *main, const DepartmentTree &source,
                                       QTreeWidgetItem *moved);

    void MoveBtnClick();

    DepartmentTree *tree() const { return DepartmentTree_; }
    QPushButton *MoveBtn;
    QPushButton *CancelBtn;

private:
    DepartmentTree *DepartmentTree_;
    QString m_name;
    int m_position = -1; // in display order
    int m_depth = 0;
};
