#pragma once
#include <QString>

#include "core/TChildForm.h"

class DepartmentTree;
class QLabel;
class QListWidget;
class QPushButton;
class TGenMDIForm;

// The post picker: a department of the caller's scope, then one of its posts.
// The name and the ID go into the caller's slots K and K+1 for the reply
// kinds 18, 39 and 53; any other kind closes without a reply.
class TSelectPostForm : public TChildForm {
    Q_OBJECT
public:
    static TSelectPostForm *open(TGenMDIForm *main, int callerNumber, int replyKind,
                                 const QString &scope = {}, const QString &caption = {},
                                 const QString &family = QStringLiteral("SelectPostForm"));
    // Slot of the post name for a reply kind; 0 for a kind without a reply.
    static int replySlot(int replyKind);

    TSelectPostForm(TGenMDIForm *main, int callerNumber, int replyKind);

    QLabel *CaptionBar;
    // Qualified: the member shares the class's name.
    ::DepartmentTree *DepartmentTree;
    QListWidget *PostList;
    QPushButton *SelectBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;

    void SelectBtnClick();
    void CancelBtnClick();
    void listPosts(const QString &department);

private:
    int m_caller;
    int m_kind;
    QString m_department;
};
