#pragma once
#include <QList>

#include "ProjectData.h"
#include "core/TChildForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// Chooses the card a new document is made from, among the cards the user may use.
class TSelectDocumentCardForm : public TChildForm {
    Q_OBJECT
public:
    // fromProjectList: opened by the project list, which the editor then reloads.
    TSelectDocumentCardForm(TGenMDIForm *main, bool fromProjectList);
    static TSelectDocumentCardForm *open(TGenMDIForm *main, bool fromProjectList);

    void load();
    bool fromProjectList() const { return m_fromProjectList; }

    void SearchDocCardChange();
    void OKBtnClick();

    QLabel *CaptionBar;
    QLineEdit *SearchDocCard;
    QCheckBox *RegNeedCheck;
    QListWidget *DocumentCardList;
    QLabel *NoCardPanel;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;

private:
    bool m_fromProjectList;
    QList<ProjectData::Card> m_base;
};
