#pragma once
#include "MissionListData.h"
#include "core/TChildForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The mission search: a phrase, dates of the life cycle, a status and the
// people; the criteria go to the list window that opened it.
class TMissionSearchForm : public TChildForm {
    Q_OBJECT
public:
    explicit TMissionSearchForm(TGenMDIForm *main);
    // caller: the list window's number; the answer goes to its slots 4 and 5.
    static TMissionSearchForm *open(TGenMDIForm *main, int caller);

    // The criteria as the window now shows them.
    MissionList::SearchCriteria criteria() const;

    void FindBtnClick();
    void SelectCreatorBtnClick();
    void SelectWorkerBtnClick();

    QLineEdit *FindText;
    QCheckBox *UseCreateDate;
    QDateEdit *CreateDate;
    QCheckBox *UseFinishNeedDate;
    QDateEdit *FinishNeedDate;
    QCheckBox *UseAcceptDate;
    QDateEdit *AcceptDate;
    QCheckBox *UseDiscardDate;
    QDateEdit *DiscardDate;
    QCheckBox *UseFinishDate;
    QDateEdit *FinishDate;
    QCheckBox *UseShelveDate;
    QDateEdit *ShelveDate;
    QCheckBox *UseStatus;
    QComboBox *Status;
    QTabWidget *SearchType;
    QCheckBox *UseCreator;
    QLineEdit *Creator;
    QPushButton *SelectCreatorBtn;
    QCheckBox *UseWorker;
    QLineEdit *Worker;
    QPushButton *SelectWorkerBtn;
    QPushButton *FindBtn;
    QPushButton *CancelBtn;

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_creatorId = 0;
    int m_workerId = 0;
};
