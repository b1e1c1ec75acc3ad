#pragma once
#include <QList>
#include <QStringList>

#include "core/TChildForm.h"

class DepartmentTree;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// Chooses several posts, department by department. "Готово" writes the
// chosen names and their IDs, one per line, into the caller's slots K and
// K+1; for a route cell (kind 22) also the cell's column and row into K+2
// and K+3.
class TSelectPostWorkGroupForm : public TChildForm {
    Q_OBJECT
public:
    static constexpr int kRouteCellKind = 22;
    static constexpr int kMembersKind = 26;

    TSelectPostWorkGroupForm(TGenMDIForm *main, int callerNumber, int replyKind, int column, int row);
    static TSelectPostWorkGroupForm *open(TGenMDIForm *main, const QString &family, int callerNumber,
                                          int replyKind, const QStringList &names, const QList<int> &ids,
                                          const QString &caption, const QString &heading, int column = 0,
                                          int row = 0);

    // Lists the department's posts, the chosen ones checked.
    void listPosts(const QString &department);
    void PostListBoxItemChange(QListWidgetItem *item);
    void OKBtnClick();

    QLabel *CaptionBar;
    ::DepartmentTree *TreeView;
    QListWidget *PostListBox;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;
    // The choice: post names and their IDs, in the order chosen.
    QStringList WorkGroup;
    QList<int> WorkGroup_ID;
    // IDs of the posts listed now, in list order.
    QList<int> Posts_ID;

private:
    void showCount();

    int m_kind;
    int m_column;
    int m_row;
};
