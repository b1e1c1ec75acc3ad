#pragma once
#include "core/TChildForm.h"

class DepartmentTree;
class QLabel;
class QPushButton;

// Picks one department for a caller: kind 1 replies the name into slot 1,
// kind 51 the name and ID into slots 51 and 52.
class TDepartmentForm : public TChildForm {
    Q_OBJECT
public:
    explicit TDepartmentForm(TGenMDIForm *main);
    static TDepartmentForm *open(TGenMDIForm *main, int callerNumber, int replyKind,
                                 const QString &scope = {}, const QString &caption = {},
                                 const QString &family = QStringLiteral("DepartmentForm"));

    void SelectBtnClick();

    DepartmentTree *tree() const { return DepartmentTree_; }
    QLabel *CaptionBar;
    QPushButton *SelectBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;

private:
    DepartmentTree *DepartmentTree_;
    int m_caller = 0;
    int m_kind = 0;
};
