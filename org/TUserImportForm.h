#pragma once
#include <QPointer>

#include "core/TChildForm.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TUserManageForm;

// Creates users from a list of full names, one per line, with generated
// logins and the default password, all on one department, post and status.
// Lines that cannot be imported are reported together; the others stay
// imported.
class TUserImportForm : public TChildForm {
    Q_OBJECT
public:
    // Room for a whole organisation's list (some two thousand names); a
    // thousand characters would cut a department's list after forty names.
    static constexpr int kMaxListLength = 50000;
    static constexpr int kMaxNameLength = 70;
    // Lines written per transaction: a few statements each, whatever the size.
    static constexpr int kBatch = 50;
    static QString sampleName() { return QStringLiteral("Иванов Пётр Сергеевич"); }

    explicit TUserImportForm(TGenMDIForm *main);
    // manager: the user management window whose tree and filters it starts
    // from and which it refreshes afterwards; may be nullptr.
    static TUserImportForm *open(TGenMDIForm *main, TUserManageForm *manager);

    void PasteBtnClick();
    void DepartmentBoxChange();
    void DepartmentBtnClick();
    void PostBtnClick();
    void StatusBtnClick();
    void ClearDepartmentBtnClick();
    void ClearPostBtnClick();
    void ClearStatusBtnClick();
    void ExecuteBtnClick();

    QLabel *CaptionBar;
    QPlainTextEdit *NameList;
    QPushButton *PasteBtn;
    QComboBox *DepartmentBox;
    QComboBox *PostBox;
    QComboBox *StatusBox;
    QToolButton *DepartmentBtn;
    QToolButton *PostBtn;
    QToolButton *StatusBtn;
    QToolButton *ClearDepartmentBtn;
    QToolButton *ClearPostBtn;
    QToolButton *ClearStatusBtn;
    QComboBox *LoginFormatBox;
    QPushButton *ExecuteBtn;
    QPushButton *CancelBtn;

protected:
    void ReadReplies() override;

private:
    void load(TUserManageForm *manager);
    void loadPosts();
    void loadStatuses();
    void updateClearButtons();
    void limitListLength();
    // Selects the item of that text, adding it when the list lacks it.
    static void choose(QComboBox *box, const QString &text, bool addMissing);

    QPointer<TUserManageForm> m_manager;
};
