/*
 * Declares the naming dialog for authority statuses: the constructor fixes the mode and old title,
 * the accessors read them back and OKBtnClick does the save.
 */
#pragma once
#include <QPointer>

#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TStatusManagerForm;

// Names a new status or renames one.
class TStatusNameForm : public TChildForm {
    Q_OBJECT
public:
    enum class Mode { Create, Rename };

    TStatusNameForm(TGenMDIForm *main, TStatusManagerForm *owner, Mode mode, const QString &oldTitle);

    static TStatusNameForm *openCreate(TGenMDIForm *main, TStatusManagerForm *owner);
    static TStatusNameForm *openRename(TGenMDIForm *main, TStatusManagerForm *owner, const QString &title);

    Mode mode() const { return m_mode; }
    QString oldTitle() const { return m_oldTitle; }

    void OKBtnClick();

    QLabel *Caption;
    QLabel *ValueLabel;
    QLineEdit *Value;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    // Weak pointer: it turns null if the status list closes first, and OKBtnClick then skips each
    // call on it.
    QPointer<TStatusManagerForm> m_owner;
    Mode m_mode;
    QString m_oldTitle;
};
