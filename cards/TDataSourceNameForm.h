/*
 * Declares the name form: its mode, two opening helpers and the widgets the constructor builds.
 * m_oldName holds the name being renamed and is empty on create. m_owner is a QPointer, which
 * reads null once the manager window is destroyed.
 */
#pragma once
#include <QPointer>

#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TDataSourceManager;

// Names a new reference list or renames one.
class TDataSourceNameForm : public TChildForm {
    Q_OBJECT
public:
    // Selects the captions and whether OK calls create or rename.
    enum class Mode { Create, Rename };

    TDataSourceNameForm(TGenMDIForm *main, TDataSourceManager *owner, Mode mode, const QString &oldName);

    static TDataSourceNameForm *openCreate(TGenMDIForm *main, TDataSourceManager *owner);
    static TDataSourceNameForm *openRename(TGenMDIForm *main, TDataSourceManager *owner, const QString &name);

    Mode mode() const { return m_mode; }

    void OKBtnClick();

    QLabel *Caption;
    QLabel *Title;
    QLineEdit *Value;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    QPointer<TDataSourceManager> m_owner;
    Mode m_mode;
    QString m_oldName;
};
