/*
 * Declares the options window of one card: controls load() fills from CardData, handlers keeping
 * the prefix boxes and the two remark boxes consistent, and OKBtnClick writing all controls back.
 * The code labels insert their code into PrefixNumFormat through insertCode. m_cardId holds the
 * card load() received and OK saves to.
 */
#pragma once
#include "core/TChildForm.h"

class ClickableLabel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The options of a card: numbering, archive time and the editor's tabs.
class TDocumentCardParamForm : public TChildForm {
    Q_OBJECT
public:
    explicit TDocumentCardParamForm(TGenMDIForm *main);
    static TDocumentCardParamForm *open(TGenMDIForm *main, int cardId, const QString &cardName);
    void load(int cardId, const QString &cardName);
    int cardId() const { return m_cardId; }

    // Puts the code at the caret of the format box.
    void insertCode(const QString &code);
    void ShowPrefixNumClick();
    void PreGenPrifixClick();
    void PrefixEditClick();
    void RemarkType1Click();
    void RemarkType2Click();
    void OKBtnClick();

    QLabel *CaptionBar;
    QCheckBox *ShowUseNum;
    QCheckBox *ShowPrefixNum;
    QLineEdit *PrefixNumFormat;
    ClickableLabel *CodeDepartment;
    ClickableLabel *CodeCommon;
    ClickableLabel *CodeDepartmentCounter;
    QCheckBox *PreGenPrifix;
    QCheckBox *PrefixEdit;
    QSpinBox *KeepYear;
    QCheckBox *RemarkType1;
    QCheckBox *RemarkType2;
    QCheckBox *FilesEdit;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;

private:
    ClickableLabel *codeLabel(const QString &code, const char *name);
    int m_cardId = 0;
};
