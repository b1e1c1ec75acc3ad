#pragma once
#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

// Creates a department under a parent, or edits a department's name and
// abbreviation.
class TDepartmentEditForm : public TChildForm {
    Q_OBJECT
public:
    explicit TDepartmentEditForm(TGenMDIForm *main);
    // The new department's level is taken from the parent as stored when it is saved.
    static TDepartmentEditForm *openCreate(TGenMDIForm *main, const QString &parentName);
    static TDepartmentEditForm *openEdit(TGenMDIForm *main, const QString &name, bool isRoot);

    void OKBtnClick();

    QLineEdit *Value;
    QLineEdit *Abbreviate;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void reloadStructure();
    bool m_create = true;
    bool m_root = false;
    QString m_parentName;
    QString m_oldName;
    int m_id = 0;
};
