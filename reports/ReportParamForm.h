#pragma once
#include <QStringList>

#include "ReportData.h"
#include "core/TChildForm.h"

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TReportTableForm;

// The design the five report parameter windows share: a period (or none),
// a filter by card or scheme (or none), the users by name, a department or
// a post, and "Получить", which opens a report table.
class ReportParamForm : public TChildForm {
    Q_OBJECT
public:
    enum class Filter { None, Card, Plan };
    struct Kind {
        ReportData::Family family;
        QString prefix;        // of the picker and table family names
        QString pickerCaption; // picker captions begin with it
        Filter filter;
    };

    ReportParamForm(TGenMDIForm *main, const Kind &kind);

    // Fills the filter list; called once when the window opens.
    void load();

    // Opens and fills a report table; nullptr when a check stopped it.
    TReportTableForm *ReportBtnClick();
    void UsersEditBtnClick();
    void DepartmentEditBtnClick();
    void PostEditBtnClick();

    QString caption() const { return ReportData::title(m_kind.family); }
    const Kind &kind() const { return m_kind; }

    QLabel *CaptionBar;
    QCalendarWidget *BeginDate = nullptr; // absent without a period
    QCalendarWidget *EndDate = nullptr;
    QComboBox *CardList = nullptr; // one of the two filters, or none
    QComboBox *PlanList = nullptr;
    QTabWidget *ReportType;
    QWidget *ByUsers;
    QWidget *ByDepartment;
    QWidget *ByPost;
    QLineEdit *UserInfo;
    QPushButton *UsersEditBtn;
    QLineEdit *DepartmentInfo;
    QPushButton *DepartmentEditBtn;
    QLineEdit *PostInto;
    QPushButton *PostEditBtn;
    QPushButton *ReportBtn;
    QPushButton *CancelBtn;

    // The chosen names (hidden list) and the chosen department and post.
    QStringList UserList;
    int departmentId() const { return m_departmentId; }
    int postId() const { return m_postId; }

protected:
    void ReadReplies() override;
    QStringList dependentFamilies() const override;

private:
    QComboBox *filterList() const { return CardList ? CardList : PlanList; }
    Kind m_kind;
    int m_departmentId = 0;
    int m_postId = 0;
};
