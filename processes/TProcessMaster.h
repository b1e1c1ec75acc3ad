/*
 * Declares a step-by-step child form whose pages sit in a stacked widget, each step having its own
 * forward and back buttons wired to the click handlers; showStep switches the visible page and
 * step() reports which one is shown. The chosen scheme, whether it needs a document, the document
 * ID and the launch record are kept as private state across steps, and the accessors read them
 * back.
 */
#pragma once
#include "LaunchData.h"
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The launch wizard: choose a scheme, confirm it, name the process and pick
// its document, then check every element made from the scheme and start.
class TProcessMaster : public TChildForm {
    Q_OBJECT
public:
    explicit TProcessMaster(TGenMDIForm *main);
    static TProcessMaster *open(TGenMDIForm *main);

    void LoadPlans();
    void ToStep2BtnClick();
    void DownToStep1BtnClick();
    void ToStep3BtnClick();
    void DownToStep2BtnClick();
    void SelectDocumentBtnClick();
    void ToStep4BtnClick();
    void SeeBtnClick();
    void RenameBtnClick();
    void FinishBtnClick();
    void CancelBtnClick();

    int step() const;
    // Reads the ID from the launch record rather than from a field of its own.
    int processId() const { return m_launch.processId; }
    int documentId() const { return m_documentId; }

    QStackedWidget *Pages;
    QLabel *StepLabel;
    QTableWidget *Grid;
    QPushButton *ToStep2Btn;
    QPushButton *CloseBtn;
    QTableWidget *PlanElementGrid;
    QPushButton *ToStep3Btn;
    QPushButton *DownToStep1Btn;
    QLineEdit *ProcessTitle;
    QWidget *SelectDocPanel;
    QLineEdit *ProcessDocument;
    QPushButton *SelectDocumentBtn;
    QPushButton *ToStep4Btn;
    QPushButton *DownToStep2Btn;
    QTableWidget *ProcessElementGrid;
    QPushButton *SeeBtn;
    QPushButton *RenameBtn;
    QPushButton *FinishBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;

protected:
    void ReadReplies() override;
    QStringList dependentFamilies() const override;

private:
    void showStep(int step);
    void fillProcessGrid();
    // The launch-list row (1-based) that is selected; 0 when none.
    int selectedElement() const;

    int m_planId = 0;
    QString m_planTitle;
    QList<LaunchData::SchemeElement> m_scheme;
    bool m_needsDocument = false;
    // Starts at -1, so documentId() reports -1 until a document is assigned.
    int m_documentId = -1;
    LaunchData::Launch m_launch;
};
