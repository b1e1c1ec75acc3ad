/*
 * Declares a child form that runs in one of two modes, fixed at construction, keeping the title
 * being replaced and a guarded pointer to its TPlanManager owner.
 */
#pragma once
#include <QPointer>

#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TPlanManager;

// Names a new process scheme or renames one.
class TPlanNameForm : public TChildForm {
    Q_OBJECT
public:
    enum class Mode { Create, Rename };

    TPlanNameForm(TGenMDIForm *main, TPlanManager *owner, Mode mode, const QString &oldTitle);

    static TPlanNameForm *openCreate(TGenMDIForm *main, TPlanManager *owner);
    static TPlanNameForm *openRename(TGenMDIForm *main, TPlanManager *owner, const QString &title);

    Mode mode() const { return m_mode; }
    QString oldTitle() const { return m_oldTitle; }

    void OKBtnClick();

    QLabel *CaptionBar;
    QLabel *Title;
    QLineEdit *Value;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    // QPointer becomes null once the TPlanManager is destroyed, so it must be checked before each
    // use.
    QPointer<TPlanManager> m_owner;
    Mode m_mode;
    QString m_oldTitle;
};
