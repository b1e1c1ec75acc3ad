#pragma once
#include <QString>

#include "core/TChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TGenMDIForm;

// The post dialog of the staff schedule: a new post of a department, or a
// post's new name and count. Family "InputBoxForm".
class TInputBoxForm : public TChildForm {
    Q_OBJECT
public:
    enum class Mode { Create, Rename };

    static TInputBoxForm *openCreate(TGenMDIForm *main, int departmentId, const QString &department);
    static TInputBoxForm *openRename(TGenMDIForm *main, int departmentId, const QString &post, int count);

    TInputBoxForm(TGenMDIForm *main, Mode mode, int departmentId, const QString &subject);

    Mode mode() const { return m_mode; }

    QLabel *CaptionBar;
    QLabel *ValueLabel;
    QLineEdit *Value;
    QSpinBox *PostCount;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    void OKBtnClick();
    void CancelBtnClick();

protected:
    void showEvent(QShowEvent *e) override;

private:
    Mode m_mode;
    int m_departmentId;
    QString m_oldName;
    bool m_shown = false;
};
