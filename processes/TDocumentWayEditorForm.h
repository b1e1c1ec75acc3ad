#pragma once
#include "RouteGrid.h"
#include "TemplateData.h"
#include "core/TChildForm.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;

// The route editor of consideration and agreement: participants in steps
// (rows, run one after another) and sections (columns, side by side). In
// template mode the cells hold posts of a scheme element, in live mode the
// users of a running process element.
class TDocumentWayEditorForm : public TChildForm {
    Q_OBJECT
public:
    // Post picker answers (template mode).
    static constexpr int kPostNamesSlot = 22;
    static constexpr int kPostIdsSlot = 23;
    static constexpr int kPostColumnSlot = 24;
    static constexpr int kPostRowSlot = 25;
    // Employee picker answers (live mode).
    static constexpr int kUserNamesSlot = 33;
    static constexpr int kUserColumnSlot = 34;
    static constexpr int kUserRowSlot = 35;

    TDocumentWayEditorForm(TGenMDIForm *main, const TemplateData::EditorCall &call);
    // Opens the editor under the family, loaded with the element's route.
    static TDocumentWayEditorForm *open(TGenMDIForm *main, const QString &family,
                                        const TemplateData::EditorCall &call);

    const RouteGrid &route() const { return m_route; }
    bool changed() const { return m_changed; }
    // The selected cell (section, step), both from 1; false with none.
    bool currentCell(int &section, int &step) const;
    void setCurrentCell(int section, int step);
    // Fills a cell as a picker's answer does.
    void fillCell(int section, int step, const QStringList &names, const QList<int> &ids = {});

    void GroupBtnClick();
    void DelObjectBtnClick();
    void MoveUpBtnClick();
    void MoveDownBtnClick();
    void MoveLeftBtnClick();
    void MoveRightBtnClick();
    void OKBtnClick();

    QLabel *CaptionBar;
    QLabel *TitleLabel;
    QTableWidget *Grid;
    QPushButton *GroupBtn;
    QPushButton *DelObjectBtn;
    QPushButton *MoveUpBtn;
    QPushButton *MoveDownBtn;
    QPushButton *MoveLeftBtn;
    QPushButton *MoveRightBtn;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QMenu *GridMenu;
    QAction *EditSectionBtn;
    QAction *DeleteSectionBtn;
    QLabel *StatusBar;

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;

private:
    void load();
    void render();
    void move(int dSection, int dStep);

    TemplateData::EditorCall m_call;
    RouteGrid m_route;
    bool m_changed = false;
};
