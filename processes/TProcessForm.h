#pragma once
#include "ViewerData.h"
#include "core/TChildForm.h"

class HtmlGrid;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The process card: the scheme, the document and the elements of one
// process; an element opens where it is carried out, and the process can be
// interrupted.
class TProcessForm : public TChildForm {
    Q_OBJECT
public:
    enum Column {
        RowColumn,
        NumberColumn,
        TitleColumn,
        TypeColumn,
        TypeCodeColumn,
        StartedColumn,
        FinishedColumn
    };

    explicit TProcessForm(TGenMDIForm *main);

    // Opens the card of a process under a family name ("ProcessViewForm" from
    // the viewer, "DocProcessViewForm" from the document editor); title is the
    // caption's text after "Обзор процесса: ", the process title when empty.
    // nullptr when the process is not there.
    static TProcessForm *open(TGenMDIForm *main, int processId, const QString &family,
                              const QString &title = QString());

    void FormLoad(int processId, const ViewerData::Card &card, const QString &title);
    void OpenBtnClick();
    void ShelveBtnClick();

    int processId() const { return m_processId; }
    const ViewerData::Card &card() const { return m_card; }

    QLabel *PlanTitle;
    QLabel *DocName;
    QLabel *DocType;
    QLabel *DocVersion;
    HtmlGrid *ProcessElementGrid;
    QPushButton *OpenBtn;
    QPushButton *ShelveBtn;
    QPushButton *CloseBtn;
    QLabel *StatusBar;
    QMenu *ElementMenu;
    QAction *OpenItem;

private:
    int m_processId = 0;
    ViewerData::Card m_card;
};
