#pragma once
#include "PeoplePicker.h"

class QPushButton;

// The employee picker: one user for a caller. "Выбрать" writes the name into
// the caller's slot K and the user's ID into slot K+1 (K = the reply kind:
// 6, 9, 11 or 41) and closes.
class TSelectWorkerForm : public PeoplePicker {
    Q_OBJECT
public:
    explicit TSelectWorkerForm(TGenMDIForm *main);

    // scope: "ID=3 or ID=5" over departments, empty for no limit.
    static TSelectWorkerForm *open(TGenMDIForm *main, int callerNumber, int replyKind, const QString &scope,
                                   const QString &caption, const QString &family);

    void SelectBtnClick();

    QPushButton *SelectBtn;
    QPushButton *CancelBtn;

protected:
    void fillItems(const QStringList &names) override;
    void showCount() override;
};
