#pragma once
#include <QPointer>

#include <future>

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
    // Lines checked or written per statement: every line binds a name and a
    // login twice (the check and the insert), and a statement's parameters
    // must stay within 64 KB. The whole list is one transaction.
    static constexpr int kBatch = 125;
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

    // Starts deriving the default password's hash away from the screen: it
    // takes a noticeable part of a second, and the user is still typing.
    void prepareParole();
    QString takeParole();

    QPointer<TUserManageForm> m_manager;
    QString m_parolePlain; // what m_parole is being derived from
    std::future<QString> m_parole;
};
