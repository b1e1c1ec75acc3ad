#pragma once
#include "core/TChildForm.h"

#include <QPointer>

class DepartmentTree;
class QLabel;
class QPushButton;
class QTreeWidgetItem;
#include "TDepartmentFindDialog.h"

// The department structure: create, edit, move, delete and find departments.
class TStructureEditForm : public TChildForm {
    Q_OBJECT
public:
    explicit TStructureEditForm(TGenMDIForm *main);
    ~TStructureEditForm() override;
    // Opens the window (or brings the open one to the front).
    static TStructureEditForm *open(TGenMDIForm *main);
    // The open structure window, if any.
    static TStructureEditForm *current(TGenMDIForm *main);

    void reloadTree();
    DepartmentTree *tree() const { return DepartmentTree_; }

    void AddBtnClick();
    void RenameBtnClick();
    void MoveBtnClick();
    void DelBtnClick();
    void FindBtnClick();
    // One search request of the find dialog; true when a node was selected.
    bool findNext(const QString &text, bool down, bool matchCase, bool wholeWord);

    // The node examined order of a search: the index that matches, or -1.
    static int findIndex(const QStringList &names, int start, bool down, const QString &text, bool matchCase,
                         bool wholeWord);

    QPushButton *AddBtn;
    QPushButton *RenameBtn;
    QPushButton *MoveBtn;
    QPushButton *DelBtn;
    QPushButton *FindBtn;
    QPushButton *CloseBtn;
    QLabel *StatusBar;
    TDepartmentFindDialog *findDialog() const { return m_find; }

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;
    void closeEvent(QCloseEvent *e) override;

private:
    // version: the rights counter as read with the tree.
    void applyRights(qint64 version);
    QTreeWidgetItem *selectedOrRoot();
    DepartmentTree *DepartmentTree_;
    QPointer<TDepartmentFindDialog> m_find;
};
