#pragma once
#include <QList>
#include <QPixmap>
#include <QStringList>

#include "ViewerData.h"
#include "core/TChildForm.h"

class HtmlGrid;
class QLabel;
class QPushButton;
class SidePanel;

// The process viewer: categories of processes addressed to the user and
// launched by the user, current and finished, and the results of a search.
// At most one is open.
class TProcessViewerForm : public TChildForm {
    Q_OBJECT
public:
    explicit TProcessViewerForm(TGenMDIForm *main);

    // Which side panels a side-menu button shows.
    enum class Entry { ByProcesses, Search, Current, ByType, Archive };
    // Opens the viewer (or brings the open one forward) as the button says.
    static TProcessViewerForm *open(TGenMDIForm *main, Entry entry);

    // Lists the last category (or search) again; nothing before the first.
    // The process card calls it by name after an interruption.
    Q_INVOKABLE void reloadList();
    bool liveChange(const QSet<QString> &names) override;

    void SidePanelLinkClick(const QString &anchor);
    void showCategory(const QString &anchor);
    void showSearch(const ViewerData::SearchCriteria &criteria);
    void OpenBtnClick();
    // Shows exactly these panels (by objectName), in their fixed order.
    void showPanels(const QStringList &names);

    QString lastAnchor() const { return m_anchor; }
    bool isPlaceholderShown() const { return m_placeholder; }
    // Process ID of the selected row, 0 when none.
    int selectedProcess() const;
    const QList<ViewerData::Item> &items() const { return m_items; }

    SidePanel *ProcessPanels; // objectName "ProcessPanels"
    QLabel *ProcessStatusLabel;
    HtmlGrid *Grid;
    QPushButton *OpenBtn;
    QPushButton *CloseBtn;
    QLabel *StatusBar;

    // Pictures of the stage column: index type-1 for element types 1..8, and
    // kReturnedImage for a document sent back for improvement.
    static const QList<QPixmap> &stageImages();
    static constexpr int kReturnedImage = 8;

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;

private:
    void openSearch();
    void fill(const QList<ViewerData::Item> &items, ViewerData::Kind kind, const QString &emptyText,
              const QString &countLabel);
    void showPlaceholder(int columns);

    QString m_anchor; // last listed anchor; "FindProcess" for a search
    ViewerData::SearchCriteria m_search;
    QList<ViewerData::Item> m_items;
    bool m_placeholder = false;
};
