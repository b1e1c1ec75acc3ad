#pragma once
#include <QDate>
#include <QStringList>

#include "ReportData.h"
#include "core/TChildForm.h"

class QLabel;
class QPushButton;
class QTableView;
class ReportTableModel;

// One summary table: a row per user with the counts of a report family, a
// totals row, and the export to a workbook. The parameter window sets the
// fields below and then calls exactly one fill operation.
class TReportTableForm : public TChildForm {
    Q_OBJECT
public:
    // Header cells keep their comment (the column's name under an icon) here.
    static constexpr int CommentRole = Qt::UserRole + 1;

    explicit TReportTableForm(TGenMDIForm *main);

    // Creates the table under "<prefix>TableForm<n>" with its window-bar button.
    static TReportTableForm *create(TGenMDIForm *main, const QString &family);

    // Set by the caller before a fill.
    void setHeading(const QString &heading);
    QDate BeginDate;
    QDate EndDate;
    QString FilterId; // card or scheme ID, empty for none
    // By users: the chosen names; by department or post: its ID and its name.
    QStringList DataList;

    void MissionReportByUsers() { fill(ReportData::Family::Missions, ReportData::Scope::Users); }
    void MissionReportByDepartment() { fill(ReportData::Family::Missions, ReportData::Scope::Department); }
    void MissionReportByPost() { fill(ReportData::Family::Missions, ReportData::Scope::Post); }
    void DocumentReportByUsers() { fill(ReportData::Family::Documents, ReportData::Scope::Users); }
    void DocumentReportByDepartment() { fill(ReportData::Family::Documents, ReportData::Scope::Department); }
    void DocumentReportByPost() { fill(ReportData::Family::Documents, ReportData::Scope::Post); }
    void DocStatusReportByUsers() { fill(ReportData::Family::DocumentStatuses, ReportData::Scope::Users); }
    void DocStatusReportByDepartment() {
        fill(ReportData::Family::DocumentStatuses, ReportData::Scope::Department);
    }
    void DocStatusReportByPost() { fill(ReportData::Family::DocumentStatuses, ReportData::Scope::Post); }
    void ProcessReportByUsers() { fill(ReportData::Family::Processes, ReportData::Scope::Users); }
    void ProcessReportByDepartment() { fill(ReportData::Family::Processes, ReportData::Scope::Department); }
    void ProcessReportByPost() { fill(ReportData::Family::Processes, ReportData::Scope::Post); }
    void ElemStatusReportByUsers() { fill(ReportData::Family::ElementTypes, ReportData::Scope::Users); }
    void ElemStatusReportByDepartment() {
        fill(ReportData::Family::ElementTypes, ReportData::Scope::Department);
    }
    void ElemStatusReportByPost() { fill(ReportData::Family::ElementTypes, ReportData::Scope::Post); }

    // Any family and scope.
    void fill(ReportData::Family family, ReportData::Scope scope);

    // Writes the table to a temporary workbook, hands it to the desktop and
    // closes the window; gives the file written (empty when it failed).
    QString ExportBtnClick();

    // The texts of the grid as the export takes them: the header row (comment
    // before text) and every row below it, column 1 onwards.
    QStringList headerTexts() const;
    QList<QStringList> rowTexts() const;
    // Rows under the header, the totals row not counted.
    int reportRowCount() const;

    QLabel *CaptionBar;
    QLabel *TitleLabel;
    // Row 0 is the header row; the model answers the display, alignment,
    // colour, font, icon and comment roles of every cell.
    QTableView *Grid;
    QPushButton *ExportBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;

private:
    void resetGrid(ReportData::Family family);
    void layoutColumns();
    void showNoData();
    ReportTableModel *m_model;
    ReportData::Family m_family = ReportData::Family::Missions;
};
