#pragma once
#include "core/TChildForm.h"

class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

// The session user's document projects: create, edit, rename, delete.
class TDocumentProjectManagerForm : public TChildForm {
    Q_OBJECT
public:
    explicit TDocumentProjectManagerForm(TGenMDIForm *main);
    // The one instance, brought to the front when it is open already.
    static TDocumentProjectManagerForm *open(TGenMDIForm *main);

    // Also called by name by the editor and the name dialog.
    Q_INVOKABLE void reloadList();
    // The document ID of the selected row, 0 when none.
    int selectedId() const;

    void NewBtnClick();
    void EditBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();

    QLabel *CaptionBar;
    QTableWidget *Grid;
    QPushButton *NewBtn;
    QPushButton *EditBtn;
    QPushButton *RenameBtn;
    QPushButton *DeleteBtn;
    QPushButton *CloseBtn;
    QMenu *PopupMenu;
    QLabel *StatusBar;

    enum Column { IdColumn, NameColumn, CardColumn, CreatedColumn, LaunchedColumn, ColumnCount };

protected:
    QStringList dependentFamilies() const override;

private:
    void showMenu(const QPoint &pos);
};
