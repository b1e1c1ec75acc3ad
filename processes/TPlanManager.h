#pragma once
#include "core/TChildForm.h"

class QLabel;
class QListWidget;
class QPushButton;

// The list of process schemes: create, rename, delete a scheme and open its
// editor. At most one is open.
class TPlanManager : public TChildForm {
    Q_OBJECT
public:
    explicit TPlanManager(TGenMDIForm *main);

    // Opens the window or brings the open one to the front.
    static TPlanManager *open(TGenMDIForm *main);

    void reloadList();
    QString selectedTitle() const;
    bool selectTitle(const QString &title);

    void NewBtnClick();
    void EditBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();

    QListWidget *PlanList;
    QPushButton *NewBtn;
    QPushButton *EditBtn;
    QPushButton *RenameBtn;
    QPushButton *DeleteBtn;
    QPushButton *CloseBtn;
    QLabel *StatusBar;

protected:
    QStringList dependentFamilies() const override;

private:
    void applyRights();
    void showCount();
};
