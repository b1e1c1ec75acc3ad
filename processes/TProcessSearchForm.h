#pragma once
#include "ViewerData.h"
#include "core/TChildForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// The process search: a phrase of the title, the status and the periods of
// creation and completion; the criteria go to the viewer that opened it.
class TProcessSearchForm : public TChildForm {
    Q_OBJECT
public:
    explicit TProcessSearchForm(TGenMDIForm *main);
    // caller: the viewer's number; the answer goes to its slot 38.
    static TProcessSearchForm *open(TGenMDIForm *main, int caller);

    // The criteria as the window now shows them.
    ViewerData::SearchCriteria criteria() const;

    void FindBtnClick();

    QLineEdit *FindText;
    QCheckBox *UseStatus;
    QComboBox *Status;
    QCheckBox *UseCreateDate;
    QDateEdit *CreateDateFrom;
    QDateEdit *CreateDateTo;
    QCheckBox *UseFinishDate;
    QDateEdit *FinishDateFrom;
    QDateEdit *FinishDateTo;
    QPushButton *FindBtn;
    QPushButton *CancelBtn;

    // The date a box shows when it holds none.
    static QDate noDate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
