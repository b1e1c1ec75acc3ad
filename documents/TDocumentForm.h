#pragma once
#include <QPointer>
#include <QStringList>

#include "DocumentListData.h"
#include "DocumentSearch.h"
#include "TDocumentSearchForm.h"
#include "core/TChildForm.h"

class HtmlGrid;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class SidePanel;

// The document in-box and out-box: categories by stage to and from the user
// with their unread counters, all and archived documents, and the results of
// a search. At most one is open; the main-window entries choose its panels.
class TDocumentForm : public TChildForm {
    Q_OBJECT
public:
    enum Column {
        IdColumn,
        StageColumn,
        NameColumn,
        AuthorColumn,
        CreatedColumn,
        RegisteredColumn,
        NumberColumn,
        ColumnCount
    };
    // The main-window entries that show the window.
    enum class Entry { ByDocuments, ByType, Archive, Search };

    explicit TDocumentForm(TGenMDIForm *main);

    // Opens the window with the entry's panels, or shows the open one.
    static TDocumentForm *showFor(TGenMDIForm *main, Entry entry);

    // Reads the current list again; nothing while no list is shown. Other
    // windows call it by name after a document changed its stage.
    Q_INVOKABLE void reloadList();
    bool liveChange(const QSet<QString> &names) override;
    // Counts the unread documents of every category again.
    void loadCounters();

    void SidePanelLinkClick(const QString &anchor);
    void showCategory(int code);
    void showSearch(const DocumentSearch::Criteria &criteria);
    void OpenBtnClick();
    void MarkReadClick();
    void MarkUnreadClick();
    void PropertiesClick();
    void FindDocClick();
    void setColumnShown(int column, bool shown);
    bool columnShown(int column) const;
    // Shows these side panels (by objectName) and hides the others.
    void showPanels(const QStringList &names);

    int category() const { return m_category; } // 0 before any list, -1 search results
    int counter(int code) const;                // 30 and 31 give the sums
    bool isPlaceholderShown() const { return m_placeholder; }
    int selectedDocument() const; // 0 when no data row is selected
    bool isRowBold(int row) const;
    TDocumentSearchForm *searchForm() const { return m_searchForm; }

    // Pictures of the stages, by the numbers the stage column uses (0-5, 7, 8).
    static const QList<QPixmap> &stageImages();

    SidePanel *SidePanel_; // objectName "SidePanel"
    QLabel *MissionStatusLabel;
    HtmlGrid *Grid;
    QPushButton *OpenBtn;
    QPushButton *CloseBtn;
    QLabel *StatusBar;
    QMenu *RowMenu;
    QAction *OpenItem;
    QAction *MarkReadItem;
    QAction *MarkUnreadItem;
    QAction *PropertiesItem;
    QMenu *HeaderMenu;
    QAction *ColumnItems[ColumnCount] = {}; // NameColumn..NumberColumn

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildSidePanel();
    void drawSidePanel();
    void resetGrid();
    void fillGrid(const QList<DocumentList::Item> &items);
    void showPlaceholder();
    void applyColumns();
    void loadColumns();
    void saveColumns() const;
    void markSelected(bool read);
    void setRowBold(int row, bool bold);
    void showRowMenu(const QPoint &pos);

    int m_category = 0;
    DocumentList::Condition m_condition; // the lines of the category shown
    DocumentSearch::Criteria m_search;
    DocumentList::Counters m_counters;
    bool m_placeholder = false;
    bool m_columns[ColumnCount] = {false, false, true, true, false, false, true};
    QPointer<TDocumentSearchForm> m_searchForm;
};
