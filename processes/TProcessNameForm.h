#pragma once
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Renames an element of a process being launched; answers its caller with the
// title in slot 31 and the row in slot 32.
class TProcessNameForm : public TChildForm {
    Q_OBJECT
public:
    TProcessNameForm(TGenMDIForm *main, int caller, int row, const QString &title);
    static TProcessNameForm *open(TGenMDIForm *main, int caller, int row, const QString &title);

    void OKBtnClick();

    QLabel *Title;
    QLineEdit *Value;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    int m_row;
};
