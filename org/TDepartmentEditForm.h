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
    static TDepartmentEditForm *openCreate(TGenMDIForm *main, const QString &parentName, int level);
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
    int m_level = 0;
    QString m_oldName;
    int m_id = 0;
};
