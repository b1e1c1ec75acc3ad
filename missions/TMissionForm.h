#pragma once
#include <QPointer>
#include <QVector>

#include "MissionListData.h"
#include "core/TChildForm.h"

class SidePanel;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class TMissionSearchForm;

// The mission in-box: categories of missions to and from the user with their
// unread counters, the list of the chosen category or of a search, and the
// marks read and unread. At most one is open.
class TMissionForm : public TChildForm {
    Q_OBJECT
public:
    enum Column {
        IdColumn,
        TitleColumn,
        CreatorColumn,
        CreatedColumn,
        WorkerColumn,
        DeadlineColumn,
        ColumnCount
    };

    explicit TMissionForm(TGenMDIForm *main);

    // Opens the window or brings the open one to the front.
    static TMissionForm *OpenMissionList(TGenMDIForm *main);

    // Reads the current list again (the counters stay); nothing while no
    // category or search result is shown. The mission editor calls it by name.
    Q_INVOKABLE void reloadList();
    bool liveChange(const QSet<QString> &names) override;

    void FormLoad();
    void SidePanelLinkClick(const QString &anchor);
    void showCategory(int number);
    void showSearch(const MissionList::SearchCriteria &criteria, int tab);
    void OpenBtnClick();
    void MarkReadClick();
    void MarkUnreadClick();
    void PropertiesClick();
    void setColumnShown(int column, bool shown);
    bool columnShown(int column) const;

    int category() const { return m_category; } // 0 when none (nothing or search results)
    const QVector<int> &counters() const { return m_counters; }
    bool isPlaceholderShown() const { return m_placeholder; }
    // Mission ID of the selected data row, 0 when none.
    int selectedMission() const;
    bool isRowBold(int row) const;
    bool isRowRed(int row) const;

    SidePanel *SidePanel_; // objectName "SidePanel"
    QLabel *Heading;
    QTableWidget *MissionGrid;
    QPushButton *OpenBtn;
    QPushButton *CloseBtn;
    QLabel *StatusPanel0;
    QMenu *RowMenu;
    QAction *OpenItem;
    QAction *MarkReadItem;
    QAction *MarkUnreadItem;
    QAction *PropertiesItem;
    QMenu *HeaderMenu;
    QAction *ColumnItems[ColumnCount] = {}; // 1..5

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildSidePanel();
    void drawSidePanel();
    void resetGrid();
    void fillGrid(const QList<MissionList::Item> &items);
    void showPlaceholder();
    void loadColumns();
    void saveColumns() const;
    void markSelected(bool read);
    void setRowBold(int row, bool bold);
    void showRowMenu(const QPoint &pos);
    void openSearch();

    enum class Shown { Nothing, Category, Search };
    Shown m_shown = Shown::Nothing;
    int m_category = 0;
    MissionList::Marks m_marks = MissionList::Marks::Worker;
    MissionList::SearchCriteria m_search;
    QVector<int> m_counters = QVector<int>(MissionList::kCategoryCount, 0);
    bool m_placeholder = false;
    bool m_columns[ColumnCount] = {false, true, true, false, false, true};
    int m_panelTask = -1; // side-panel indexes
    int m_panelToMe = -1;
    int m_panelFromMe = -1;
    int m_panelArchive = -1;
    QPointer<TMissionSearchForm> m_searchForm;
};
