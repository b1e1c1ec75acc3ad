#pragma once
#include <QList>

#include "TotalTableData.h"
#include "core/TChildForm.h"

class HtmlGrid;
class QLabel;
class QPushButton;

// One table of everything that concerns the user now: stand-alone missions
// and documents in work. In new-elements mode only what the user has not read
// yet, in bold; in active-elements mode all of it. Each mode exists once.
class TTotalTableForm : public TChildForm {
    Q_OBJECT
public:
    enum Column {
        IdColumn,
        TypeColumn,
        ElementColumn,
        DocumentColumn,
        ProcessColumn,
        AuthorColumn,
        ToColumn,
        StartColumn,
        EndColumn,
        KindColumn,
        ColumnCount
    };

    TTotalTableForm(TGenMDIForm *main, bool newElements);

    // Opens the window of a mode, or brings the open one to the front unchanged.
    static TTotalTableForm *open(TGenMDIForm *main, bool newElements);
    // Reloads the open summary the user worked in last; the other keeps its rows.
    static void refreshSummaries(TGenMDIForm *main);

    void LoadTable();
    bool liveChange(const QSet<QString> &names) override;
    void OpenBtnClick();

    bool newElementsMode() const { return m_newElements; }
    bool isPlaceholderShown() const { return m_placeholder; }
    // Number of element rows (0 while the placeholder is shown).
    int elementCount() const { return m_placeholder ? 0 : int(m_items.size()); }
    bool isRowBold(int row) const;

    QLabel *TitleLabel;
    HtmlGrid *Grid;
    QPushButton *OpenBtn;
    QPushButton *RefreshBtn;
    QPushButton *CloseBtn;
    QLabel *StatusPanel0;

private:
    void fillGrid(const QList<TotalTable::Item> &items);
    void fillRow(int row, const TotalTable::Item &item);
    void fitColumns();
    void showPlaceholder();
    void setRowBold(int row, bool bold);
    QString emptyText() const;

    bool m_newElements;
    bool m_placeholder = false;
    QList<TotalTable::Item> m_items; // the rows of the grid, in order
};
