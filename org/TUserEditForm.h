#pragma once
#include <QStringList>

#include "core/TChildForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TUserManageForm;

// Creates a user or edits one. The stored password is never
// shown: an existing user's password box holds a mask, and the stored value
// stays unless a new password is typed.
class TUserEditForm : public TChildForm {
    Q_OBJECT
public:
    explicit TUserEditForm(TGenMDIForm *main);

    // The department list is the manager's tree; its chosen department and
    // post are preselected.
    static TUserEditForm *openCreate(TGenMDIForm *main, TUserManageForm *manager);
    // The user is found by ID: namesakes are different people. nullptr when
    // the user is no longer visible.
    static TUserEditForm *openEdit(TGenMDIForm *main, TUserManageForm *manager, int userId,
                                   const QString &name);

    bool editMode() const { return m_edit; }
    int userId() const { return m_userId; }

    void DepartmentBoxChange();
    void PostBoxChange();
    void StatusBoxChange();
    void DefaultPasswordClick();
    void DepartmentBtnClick();
    void PostBtnClick();
    void StatusBtnClick();
    void OKBtnClick();

    QLabel *CaptionBar;
    QLineEdit *Username;
    QLineEdit *Login;
    QLineEdit *Parole;
    QCheckBox *DefaultPassword;
    QComboBox *DepartmentBox;
    QComboBox *PostBox;
    QComboBox *StatusBox;
    QPushButton *DepartmentBtn;
    QPushButton *PostBtn;
    QPushButton *StatusBtn;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

protected:
    void ReadReplies() override;

private:
    void fillDepartments(TUserManageForm *manager);
    void loadPosts();
    void loadStatuses();
    QString chosen(const QComboBox *box) const;
    static bool selectText(QComboBox *box, const QString &text);
    static void refuse(const QString &text, const QString &title = QStringLiteral("Ошибка"));

    bool m_edit = false;
    int m_userId = 0;
    QString m_storedParole;       // the hash as read; written back unless replaced
    QString m_storedLogin;        // the login as read: its server account follows a rename
    bool m_paroleTouched = false; // a new password was started in the box
};
