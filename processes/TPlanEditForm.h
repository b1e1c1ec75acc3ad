#pragma once
#include <QList>

#include "PlanData.h"
#include "core/TChildForm.h"

class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class QToolButton;

// The scheme editor: the ordered elements of one scheme, their types and
// titles, and the way into each element's template. The grid is written to
// the database when the scheme is saved, and before a template is edited.
class TPlanEditForm : public TChildForm {
    Q_OBJECT
public:
    enum Column { IdColumn = 0, PlaceColumn, TitleColumn, StateColumn, TypeColumn };
    static constexpr int kRefreshSlot = 17;

    TPlanEditForm(TGenMDIForm *main, int planId, const QString &title);
    static TPlanEditForm *open(TGenMDIForm *main, int planId, const QString &title);

    int planId() const { return m_planId; }
    const QList<PlanData::Element> &rows() const { return m_rows; }
    int selectedRow() const;
    void selectRow(int row);
    // Reads the actual elements from the database; the selected row stays.
    void reloadGrid();

    // The handler of the "Добавить элемент" menu items, by type code.
    void AddElementClick(int type);
    void EditBtnClick();
    void RenameBtnClick();
    void DeleteBtnClick();
    void UpBtnClick();
    void DownBtnClick();
    void SaveBtnClick();

    QLabel *CaptionBar;
    QTableWidget *Grid;
    QToolButton *AddElementBtn;
    QMenu *AddElementMenu;
    QPushButton *EditBtn;
    QPushButton *RenameBtn;
    QPushButton *DeleteBtn;
    QPushButton *UpBtn;
    QPushButton *DownBtn;
    QPushButton *SaveBtn;
    QPushButton *CancelBtn;
    QMenu *GridMenu;
    QLabel *StatusBar;
    // IDs of elements removed from the grid, not yet written.
    QList<int> TO_DELETE;

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;

private:
    void fillGrid();
    void writeGrid();
    void moveRow(int delta);
    void openTemplateEditor(const PlanData::Element &e);
    void closeRenameDialogs();

    int m_planId;
    QString m_title;
    QList<PlanData::Element> m_rows;
};
