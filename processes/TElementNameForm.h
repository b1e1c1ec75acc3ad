#pragma once
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Renames an element in the scheme editor's grid: the new title goes into
// the caller's slot 15 and the grid row into slot 16.
class TElementNameForm : public TChildForm {
    Q_OBJECT
public:
    static constexpr int kTitleSlot = 15;
    static constexpr int kRowSlot = 16;

    TElementNameForm(TGenMDIForm *main, int callerNumber, int row, const QString &oldTitle);
    static TElementNameForm *open(TGenMDIForm *main, int callerNumber, int row, const QString &oldTitle);

    void OKBtnClick();

    QLabel *CaptionBar;
    QLabel *Title;
    QLineEdit *Value;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    int m_row;
};
