#pragma once
#include "core/TChildForm.h"

class QLabel;
class QListWidget;
class QPushButton;
class TDataStringsEditForm;

// The reference lists: create, open the values of, rename and delete a
// list. At most one is open.
class TDataSourceManager : public TChildForm {
    Q_OBJECT
public:
    explicit TDataSourceManager(TGenMDIForm *main);

    // Opens the window or brings the open one to the front.
    static TDataSourceManager *open(TGenMDIForm *main);

    void reloadList();
    QString selectedName() const;
    bool selectName(const QString &name);
    // Selects the list and opens its values, as the edit button does.
    TDataStringsEditForm *openValues(const QString &name);

    void NewBtnClick();
    void EditBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();

    QListWidget *DataSourceList;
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
