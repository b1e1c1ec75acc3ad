#pragma once
#include "TemplateData.h"
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The registrar of a registration element: one post (template mode) or
// one user (live mode).
class TRegistratorNameForm : public TChildForm {
    Q_OBJECT
public:
    // Post picker answer (template mode): name, ID.
    static constexpr int kPostSlot = 39;
    // Employee picker answer (live mode): name, ID.
    static constexpr int kUserSlot = 41;

    TRegistratorNameForm(TGenMDIForm *main, const TemplateData::EditorCall &call);
    static TRegistratorNameForm *open(TGenMDIForm *main, const QString &family,
                                      const TemplateData::EditorCall &call);

    int registratorId() const { return m_registratorId; }
    void setRegistrator(int id, const QString &name);

    void SelectWorkerBtnClick();
    void OKBtnClick();

    QLabel *CaptionBar;
    QLabel *Title;
    QLineEdit *Registrator;
    QPushButton *SelectWorkerBtn;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;
    QLabel *StatusBar;

protected:
    QStringList dependentFamilies() const override;
    void ReadReplies() override;

private:
    void load();

    TemplateData::EditorCall m_call;
    int m_registratorId = 0;
};
